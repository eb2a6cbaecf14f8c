// Dialog template 114: the calendar (the month itself is painted; only its three buttons are controls).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

const res::RegisterDialog calendar{res::DialogTemplate{
    knot::CalendarTemplate, "Calendar", 20, 20, 226, 159, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{knot::calendarctl::PreviousMonth, ControlKind::PushButton, "<", 72, 120, 33, 14, res::StyleTabStop},
        ControlTemplate{knot::calendarctl::NextMonth, ControlKind::PushButton, ">", 120, 120, 33, 14, res::StyleTabStop},
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 72, 138, 81, 14, res::StyleTabStop},
    },
}};

}  // namespace
