// Registers bitmap 2 (the main toolbar) and icon 2 (the program icon) from their XPM sources.
#include "resources/Images.h"

namespace {

#include "resources/Toolbar.xpm"
#include "resources/KnotIcon.xpm"

const res::RegisterBitmap toolbarBitmap{2, toolbar_xpm};
const res::RegisterIcon programIcon{2, knot_icon_xpm};

}  // namespace
