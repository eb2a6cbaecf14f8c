// Dialog template 118: the progress of the physical sort, with its Cancel button.
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

const res::RegisterDialog sortEvents{res::DialogTemplate{
    knot::SortEventsTemplate, "Sorting Events", 0, 0, 153, 71, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{knot::SortProgressControl, ControlKind::StaticCenter, "", 17, 17, 118, 8},
        ControlTemplate{2, ControlKind::DefPushButton, "Cancel", 51, 43, 50, 14, res::StyleTabStop | res::StyleGroup},
    },
}};

}  // namespace
