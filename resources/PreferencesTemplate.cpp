// Dialog template 108: the Preferences dialog (look-ahead, date setup, pictures, printing, purge,
// the reminders at appointment times).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Lays out the preferences as labelled edit boxes, check boxes and one pair of radio buttons, and
// registers them under one template id during static initialization. Every edit box takes the
// shared style below, so a change to it reaches the numbers, the heading, the folder and the
// separator alike. The style scrolls text sideways, which lets a long folder path fit a short box,
// and it filters no characters.
constexpr unsigned EditStyle = res::StyleBorder | res::StyleTabStop | res::StyleAutoHScroll;

// Order and position both matter here. StyleGroup on Month/Day opens the radio group and
// StyleGroup on the Separator label closes it, so exactly two buttons exclude each other; a
// control put between them would join the group. The Date Setup frame spans x 131 to 208 and y 9
// to 60. The Archive box ends at x 127 (15 + 112), left of the frame, while the wider Report box
// reaches x 132 but starts at y 67, below it. Widening a check box higher up would run it into the
// frame. Labels use -1 because no code needs to find them.
const res::RegisterDialog preferences{res::DialogTemplate{
    knot::PreferencesTemplate, "Preferences", 30, 24, 271, 166, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{-1, ControlKind::StaticRight, "Days to look ahead:", 14, 12, 70, 10},
        ControlTemplate{knot::prefctl::DaysAhead, ControlKind::Edit, "", 89, 12, 19, 12, EditStyle},
        ControlTemplate{knot::prefctl::BigPictures, ControlKind::AutoCheckBox, "Big Pictures", 15, 31, 107, 11, res::StyleTabStop},
        ControlTemplate{knot::prefctl::TodayOnly, ControlKind::AutoCheckBox, "Print Today Only", 15, 43, 107, 11, res::StyleTabStop},
        ControlTemplate{knot::prefctl::Archive, ControlKind::AutoCheckBox, "Archive Purged Appointments", 15, 55, 112, 11,
                        res::StyleTabStop},
        ControlTemplate{knot::prefctl::PurgeWarn, ControlKind::AutoCheckBox, "Report Purged Appointments", 15, 67, 117, 11,
                        res::StyleTabStop},
        ControlTemplate{-1, ControlKind::StaticRight, "Purge Appointments Every", 11, 91, 92, 10},
        ControlTemplate{knot::prefctl::PurgeDays, ControlKind::Edit, "", 108, 91, 19, 12, EditStyle},
        ControlTemplate{-1, ControlKind::StaticLeft, "Days", 131, 91, 30, 10},
        ControlTemplate{-1, ControlKind::StaticRight, "Printout Heading", 11, 111, 61, 9},
        ControlTemplate{knot::prefctl::PrintHead, ControlKind::Edit, "", 78, 110, 133, 12, EditStyle},
        ControlTemplate{-1, ControlKind::StaticRight, "Sync Folder", 11, 129, 61, 9},
        ControlTemplate{knot::prefctl::SyncDir, ControlKind::Edit, "", 78, 128, 133, 12, EditStyle},
        ControlTemplate{knot::prefctl::RemindAtTimes, ControlKind::AutoCheckBox, "Remind me at appointment times", 15,
                        148, 125, 11, res::StyleTabStop},
        ControlTemplate{knot::prefctl::LeadTime, ControlKind::Edit, "", 143, 147, 19, 12, EditStyle},
        ControlTemplate{-1, ControlKind::StaticLeft, "minutes before", 166, 148, 60, 10},
        ControlTemplate{-1, ControlKind::GroupBox, "Date Setup", 131, 9, 77, 51},
        // Below the group box's title and inside its frame.
        ControlTemplate{knot::prefctl::MonthDay, ControlKind::AutoRadioButton, "Month/Day", 142, 21, 62, 10,
                        res::StyleGroup | res::StyleTabStop},
        ControlTemplate{knot::prefctl::DayMonth, ControlKind::AutoRadioButton, "Day/Month", 142, 32, 62, 10},
        ControlTemplate{-1, ControlKind::StaticRight, "Separator", 139, 44, 36, 10, res::StyleGroup},
        ControlTemplate{knot::prefctl::Separator, ControlKind::Edit, "", 182, 43, 10, 12, EditStyle},
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 215, 7, 50, 14, res::StyleTabStop | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "&Cancel", 215, 23, 50, 14, res::StyleTabStop},
        ControlTemplate{knot::prefctl::Help, ControlKind::PushButton, "&Help", 215, 108, 50, 14, res::StyleTabStop},
    },
}};

}  // namespace
