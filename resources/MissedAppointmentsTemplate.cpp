// Dialog template 109: the appointments missed since the last run, offered for purging at start-up.
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

const res::RegisterDialog missedAppointments{res::DialogTemplate{
    knot::MissedAppointmentsTemplate, "Oh Knot!", 20, 20, 335, 146, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{knot::missedctl::PurgeAllNow, ControlKind::DefPushButton, "&Purge All Now", 45, 122, 50, 14,
                        res::StyleTabStop | res::StyleGroup},
        ControlTemplate{knot::missedctl::LookLater, ControlKind::PushButton, "&I'll Look At Them Later", 128, 122, 79, 14, res::StyleTabStop},
        ControlTemplate{-1, ControlKind::StaticCenter, "The appointments listed here may have been missed:", 0, 13,
                        334, 11},
        // Not sorted by the list box: the dialog adds the lines in date order, across the year end too.
        ControlTemplate{knot::missedctl::List, ControlKind::ListBox, "", 4, 33, 321, 77,
                        res::StyleNotify | res::StyleVScroll | res::StyleBorder |
                            res::StyleNoIntegralHeight | res::StyleTabStop},
        ControlTemplate{knot::missedctl::Help, ControlKind::PushButton, "&Help", 240, 122, 50, 14, res::StyleTabStop},
    },
}};

}  // namespace
