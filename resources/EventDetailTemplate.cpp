// Dialog template 117: the event detail ("Event..."), with its details, notes, picture and print button.
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Both texts are read-only and scroll sideways instead of wrapping their lines.
constexpr unsigned DetailEdit = res::StyleMultiLine | res::StyleReadOnly | res::StyleBorder | res::StyleVScroll |
                                res::StyleAutoHScroll | res::StyleTabStop;

const res::RegisterDialog eventDetail{res::DialogTemplate{
    knot::EventDetailTemplate, "Event...", 0, 0, 262, 146, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 221, 9, 36, 14, res::StyleTabStop | res::StyleGroup},
        ControlTemplate{knot::detailctl::Help, ControlKind::PushButton, "&Help", 207, 125, 50, 14, res::StyleTabStop},
        ControlTemplate{knot::detailctl::Details, ControlKind::Edit, "", 6, 9, 197, 63, DetailEdit},
        ControlTemplate{knot::detailctl::Notes, ControlKind::Edit, "", 6, 76, 197, 63, DetailEdit},
        ControlTemplate{knot::detailctl::Print, ControlKind::PushButton, "&Print", 207, 32, 50, 14, res::StyleTabStop},
        ControlTemplate{knot::detailctl::Picture, ControlKind::OwnerDrawButton, "BITBUT", 207, 9, 14, 14, res::StyleDisabled},
    },
}};

}  // namespace
