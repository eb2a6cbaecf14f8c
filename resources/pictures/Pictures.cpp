// Registers the pictures of the main list: bitmaps 101..145, small (12 x 12) and large (18 x 20).
#include "resources/Images.h"

namespace {

#include "resources/pictures/pic101.xpm"
#include "resources/pictures/pic102.xpm"
#include "resources/pictures/pic103.xpm"
#include "resources/pictures/pic104.xpm"
#include "resources/pictures/pic105.xpm"
#include "resources/pictures/pic106.xpm"
#include "resources/pictures/pic107.xpm"
#include "resources/pictures/pic108.xpm"
#include "resources/pictures/pic109.xpm"
#include "resources/pictures/pic110.xpm"
#include "resources/pictures/pic111.xpm"
#include "resources/pictures/pic112.xpm"
#include "resources/pictures/pic113.xpm"
#include "resources/pictures/pic114.xpm"
#include "resources/pictures/pic115.xpm"
#include "resources/pictures/pic116.xpm"
#include "resources/pictures/pic117.xpm"
#include "resources/pictures/pic118.xpm"
#include "resources/pictures/pic123.xpm"
#include "resources/pictures/pic124.xpm"
#include "resources/pictures/pic125.xpm"
#include "resources/pictures/pic126.xpm"
#include "resources/pictures/pic127.xpm"
#include "resources/pictures/pic128.xpm"
#include "resources/pictures/pic129.xpm"
#include "resources/pictures/pic130.xpm"
#include "resources/pictures/pic131.xpm"
#include "resources/pictures/pic132.xpm"
#include "resources/pictures/pic133.xpm"
#include "resources/pictures/pic134.xpm"
#include "resources/pictures/pic136.xpm"
#include "resources/pictures/pic137.xpm"
#include "resources/pictures/pic138.xpm"
#include "resources/pictures/pic139.xpm"
#include "resources/pictures/pic140.xpm"
#include "resources/pictures/pic141.xpm"
#include "resources/pictures/pic142.xpm"
#include "resources/pictures/pic143.xpm"
#include "resources/pictures/pic144.xpm"
#include "resources/pictures/pic145.xpm"

// Ties each picture number to its XPM data through objects whose constructors run during static
// initialization, so no function has to be called. The arrays are included inside the unnamed
// namespace, as are the objects, so nothing here can be named from another source file. A linker
// that takes members of a static library only on demand would therefore leave this one out, and it
// must be linked in directly. The objects are built from top to bottom, but their order relative
// to static objects of other source files is not fixed, so no such object may count on the
// pictures.
const res::RegisterBitmap bitmap101{101, pic101};
const res::RegisterBitmap bitmap102{102, pic102};
const res::RegisterBitmap bitmap103{103, pic103};
const res::RegisterBitmap bitmap104{104, pic104};
const res::RegisterBitmap bitmap105{105, pic105};
const res::RegisterBitmap bitmap106{106, pic106};
const res::RegisterBitmap bitmap107{107, pic107};
const res::RegisterBitmap bitmap108{108, pic108};
const res::RegisterBitmap bitmap109{109, pic109};
const res::RegisterBitmap bitmap110{110, pic110};
const res::RegisterBitmap bitmap111{111, pic111};
const res::RegisterBitmap bitmap112{112, pic112};
const res::RegisterBitmap bitmap113{113, pic113};
const res::RegisterBitmap bitmap114{114, pic114};
const res::RegisterBitmap bitmap115{115, pic115};
const res::RegisterBitmap bitmap116{116, pic116};
const res::RegisterBitmap bitmap117{117, pic117};
const res::RegisterBitmap bitmap118{118, pic118};
// The numbers jump from 118 to 123: no array is included for 119 to 122, so nothing is registered
// for them here.
const res::RegisterBitmap bitmap123{123, pic123};
const res::RegisterBitmap bitmap124{124, pic124};
const res::RegisterBitmap bitmap125{125, pic125};
const res::RegisterBitmap bitmap126{126, pic126};
const res::RegisterBitmap bitmap127{127, pic127};
const res::RegisterBitmap bitmap128{128, pic128};
const res::RegisterBitmap bitmap129{129, pic129};
const res::RegisterBitmap bitmap130{130, pic130};
const res::RegisterBitmap bitmap131{131, pic131};
const res::RegisterBitmap bitmap132{132, pic132};
const res::RegisterBitmap bitmap133{133, pic133};
const res::RegisterBitmap bitmap134{134, pic134};
// 135 is skipped in the same way, with neither an include nor an object.
const res::RegisterBitmap bitmap136{136, pic136};
const res::RegisterBitmap bitmap137{137, pic137};
const res::RegisterBitmap bitmap138{138, pic138};
const res::RegisterBitmap bitmap139{139, pic139};
const res::RegisterBitmap bitmap140{140, pic140};
const res::RegisterBitmap bitmap141{141, pic141};
const res::RegisterBitmap bitmap142{142, pic142};
const res::RegisterBitmap bitmap143{143, pic143};
const res::RegisterBitmap bitmap144{144, pic144};
// A further picture needs both its include above and an object here. The number stands in the
// variable's name, the first argument and the array's name, and the compiler does not check that
// they agree: 145 paired with pic144 would still build.
const res::RegisterBitmap bitmap145{145, pic145};

}  // namespace
