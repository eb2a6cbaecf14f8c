// Dialog templates 103 (the event editor), 104 (Search For), 105 (Event List), 107 (Year Finder) and 112 (Day To View).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

#include <initializer_list>
#include <vector>

namespace {

using namespace knot;
using namespace knot::editorctl;
using res::ControlKind;
using res::ControlTemplate;

// Builds five modal dialogs as data and enters them in the resource registry under their template
// ids. Nothing refers to the constants by name: constructing them during static initialisation is
// what makes the templates findable. MonthDayBoxes supplies the date controls that three of the
// dialogs share, and Controls joins such a run with a dialog's own controls into one flat list.
// The place in that list is the Tab order, so moving an entry changes keyboard behaviour even if
// its coordinates stay the same. StyleGroup marks the control at which a new group begins.
constexpr unsigned ModalStyle = res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame;
// Leaves StyleGroup out, so a box that opens a group must add it at the point of use.
// StyleAutoHScroll lets a text longer than the box scroll sideways instead of stopping input at
// the border.
constexpr unsigned Box = res::StyleBorder | res::StyleTabStop | res::StyleAutoHScroll;
// The editor's radio buttons after Annual leave even this out: one Tab stop serves all seven kinds
// and the arrow keys move among them, until the StyleGroup of OK ends their group.
constexpr unsigned Button = res::StyleTabStop;

// The Month and Day boxes with their labels, as the editor, Search For and Day To View lay them
// out: (x, y) is the top-left corner of the "Month" label.
std::vector<ControlTemplate> MonthDayBoxes(int x, int y, unsigned monthBoxStyle) {
    // All offsets hang on x, and the run ends at x + 71 + 18 = x + 89. With x = 11 in the editor
    // the Month box spans 38 to 57 and the Day box 82 to 100, which leaves room for the Year label
    // at 106. The ids are fixed, so a dialog can hold this run once. The caller chooses the Month
    // box's style because that box opens a group where the run comes first in the dialog, but not
    // in Search For.
    return {
        ControlTemplate{MonthLabel, ControlKind::StaticRight, "Month", x, y, 24, 9},
        ControlTemplate{MonthBox, ControlKind::Edit, "", x + 27, y, 19, 12, monthBoxStyle},
        ControlTemplate{DayLabel, ControlKind::StaticRight, "Day", x + 46, y, 21, 9},
        ControlTemplate{DayBox, ControlKind::Edit, "", x + 71, y, 18, 12, Box},
    };
}

// The controls of the parts, in order (the order of the Tab key).
std::vector<ControlTemplate> Controls(std::initializer_list<std::vector<ControlTemplate>> parts) {
    // Starts empty and grows part by part; an empty part adds nothing, and ids are not checked for
    // duplicates.
    std::vector<ControlTemplate> controls;
    // The elements of an initializer_list are const, so the controls are copied here and cannot be
    // moved out of the parts.
    for (const std::vector<ControlTemplate>& part : parts) controls.insert(controls.end(), part.begin(), part.end());
    return controls;
}

// The editor: the date boxes and the Age button along the top, the texts of the event below,
// the notes at the bottom; on the right of the separator line OK, browsing, search, new and
// delete, the kinds, the position and Help. The order is the order of the Tab key.
const res::RegisterDialog eventEditor{res::DialogTemplate{
    EditorTemplate, "Annual Events", 0, 0, 295, 223, "MS Sans Serif", 8, ModalStyle,
    Controls({MonthDayBoxes(11, 10, Box | res::StyleGroup), {
        ControlTemplate{YearLabel, ControlKind::StaticRight, "Year", 106, 10, 19, 9},
        ControlTemplate{YearBox, ControlKind::Edit, "", 127, 10, 48, 12, Box},
        ControlTemplate{AgeButton, ControlKind::PushButton, "&Age", 178, 10, 19, 13, Button},
        ControlTemplate{-1, ControlKind::StaticRight, "Name", 14, 34, 47, 9},
        ControlTemplate{NameBox, ControlKind::Edit, "", 65, 32, 134, 12, Box},
        ControlTemplate{-1, ControlKind::StaticRight, "Event", 14, 51, 47, 9},
        ControlTemplate{EventBox, ControlKind::Edit, "", 65, 49, 105, 12, Box},
        ControlTemplate{ChooseButton, ControlKind::PushButton, "&Choose", 171, 49, 26, 12, Button},
        ControlTemplate{-1, ControlKind::StaticRight, "Address1", 14, 73, 47, 9},
        ControlTemplate{Address1Box, ControlKind::Edit, "", 65, 71, 134, 12, Box},
        ControlTemplate{-1, ControlKind::StaticRight, "Address2", 14, 91, 47, 9},
        ControlTemplate{Address2Box, ControlKind::Edit, "", 65, 89, 134, 12, Box},
        ControlTemplate{-1, ControlKind::StaticRight, "Address3", 14, 109, 47, 9},
        ControlTemplate{Address3Box, ControlKind::Edit, "", 65, 107, 134, 12, Box},
        ControlTemplate{-1, ControlKind::StaticRight, "Phone", 14, 126, 47, 9},
        ControlTemplate{PhoneBox, ControlKind::Edit, "", 65, 124, 134, 12, Box},
        ControlTemplate{-1, ControlKind::StaticLeft, "Notes", 14, 144, 40, 9},
        ControlTemplate{NotesBox, ControlKind::Edit, "", 14, 154, 197, 63,
                        res::StyleBorder | res::StyleTabStop | res::StyleMultiLine | res::StyleWantReturn |
                            res::StyleVScroll},
        ControlTemplate{AnnualButton, ControlKind::AutoRadioButton, "Annual", 220, 97, 72, 10, Button | res::StyleGroup},
        ControlTemplate{MonthlyButton, ControlKind::AutoRadioButton, "Monthly", 220, 107, 72, 10},
        ControlTemplate{BiMonthlyButton, ControlKind::AutoRadioButton, "Bi-Monthly", 220, 117, 72, 10},
        ControlTemplate{AppointmentButton, ControlKind::AutoRadioButton, "Appointment", 220, 127, 72, 10},
        ControlTemplate{WeeklyButton, ControlKind::AutoRadioButton, "Weekly", 220, 137, 72, 10},
        ControlTemplate{EveryOtherWeekButton, ControlKind::AutoRadioButton, "Every Other Week", 220, 147, 72, 10},
        ControlTemplate{NthDayButton, ControlKind::AutoRadioButton, "nth Day of Month", 220, 157, 72, 10},
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 239, 10, 50, 14, Button | res::StyleGroup},
        // The first and last are wider: their texts are.
        ControlTemplate{FirstButton, ControlKind::PushButton, "|<<", 239, 28, 15, 14, Button},
        ControlTemplate{PreviousButton, ControlKind::PushButton, "<", 254, 28, 10, 14, Button},
        ControlTemplate{NextButton, ControlKind::PushButton, ">", 264, 28, 10, 14, Button},
        ControlTemplate{LastButton, ControlKind::PushButton, ">>|", 274, 28, 15, 14, Button},
        ControlTemplate{CalendarButton, ControlKind::PushButton, "&View Calendar", 238, 44, 50, 14, Button},
        ControlTemplate{SearchButton, ControlKind::PushButton, "&Search", 238, 61, 31, 15, Button},
        ControlTemplate{SearchNextButton, ControlKind::PushButton, "&Next", 270, 61, 19, 15, Button},
        ControlTemplate{NewButton, ControlKind::PushButton, "Ne&w", 238, 77, 31, 14, Button},
        ControlTemplate{DeleteButton, ControlKind::PushButton, "&Del", 270, 77, 19, 14, Button},
        ControlTemplate{PositionText, ControlKind::StaticCenter, "", 233, 182, 57, 8},
        ControlTemplate{HelpButton, ControlKind::PushButton, "&Help", 239, 202, 50, 14, Button},
        // The kinds' texts need all of the column right of the line, clear of the window's edge.
        ControlTemplate{-1, ControlKind::BlackRect, "", 217, 11, 1, 206},
    }}),
}};

// The text box comes before the date boxes in the list, so Tab reaches it first although it lies
// below them (y 44 against 9). That is why it carries StyleGroup and the Month box is passed plain
// Box. With x = 22 the date run ends at 22 + 89 = 111, flush with the right edge of the text box
// at 15 + 96.
const res::RegisterDialog searchFor{res::DialogTemplate{
    SearchForTemplate, "Search For...", 0, 0, 187, 69, "MS Sans Serif", 8, ModalStyle,
    Controls({{
        ControlTemplate{-1, ControlKind::StaticCenter, "Search Text:", 15, 31, 96, 7},
        ControlTemplate{searchforctl::TextBox, ControlKind::Edit, "", 15, 44, 96, 12, Box | res::StyleGroup},
    }, MonthDayBoxes(22, 9, Box), {
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 131, 6, 50, 14, Button | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "&Cancel", 131, 23, 50, 14, Button},
        ControlTemplate{searchforctl::HelpButton, ControlKind::PushButton, "&Help", 131, 42, 50, 14, Button},
    }}),
}};

// Has no date boxes, so the controls are given directly, without Controls. StyleSorted makes the
// list box order its lines itself: a row's index need not match the order in which the lines were
// added, and code that maps a row back to an event must allow for that. StyleNoIntegralHeight
// keeps the height at 82 instead of trimming it to whole lines.
const res::RegisterDialog eventList{res::DialogTemplate{
    EventListTemplate, "Event List", 0, 0, 162, 97, "MS Sans Serif", 8, ModalStyle,
    {
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 107, 6, 50, 14, Button | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "&Cancel", 107, 23, 50, 14, Button},
        ControlTemplate{eventlistctl::List, ControlKind::ListBox, "", 3, 6, 97, 82,
                        res::StyleSorted | res::StyleNotify | res::StyleBorder | res::StyleVScroll |
                            res::StyleNoIntegralHeight | res::StyleTabStop},
        ControlTemplate{eventlistctl::HelpButton, ControlKind::PushButton, "&Help", 107, 73, 50, 14, Button},
    },
}};

// The question is split over two labels because each is one line high and 107 wide; they read as
// one sentence, so a change of wording concerns both. The years box comes first among the Tab
// stops, and OK opens a second group for the buttons.
const res::RegisterDialog yearFinder{res::DialogTemplate{
    YearFinderTemplate, "Year Finder", 40, 40, 187, 74, "MS Sans Serif", 8, ModalStyle,
    {
        ControlTemplate{-1, ControlKind::StaticCenter, "How Many Years Are Being ", 12, 15, 107, 10},
        ControlTemplate{-1, ControlKind::StaticCenter, "Celebrated This Year?", 12, 28, 107, 10},
        ControlTemplate{yearfinderctl::YearsBox, ControlKind::Edit, "", 53, 51, 19, 12, Box | res::StyleGroup},
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 131, 6, 50, 14, Button | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "&Cancel", 131, 23, 50, 14, Button},
        ControlTemplate{HelpButton, ControlKind::PushButton, "&Help", 131, 50, 50, 14, Button},
    },
}};

// Set To Today stands last in the list, so Tab reaches it after Help although it lies at the left,
// under the date boxes. It ends at 10 + 112 = 122, clear of the button column that starts at 131.
// It has no StyleGroup and therefore belongs to the group that OK opens.
const res::RegisterDialog dayToView{res::DialogTemplate{
    DayToViewTemplate, "Day To View", 0, 0, 187, 73, "MS Sans Serif", 8, ModalStyle,
    Controls({MonthDayBoxes(11, 10, Box | res::StyleGroup), {
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 131, 6, 50, 14, Button | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "Cancel", 131, 23, 50, 14, Button},
        ControlTemplate{HelpButton, ControlKind::PushButton, "Help", 131, 47, 50, 14, Button},
        ControlTemplate{daytoviewctl::SetToTodayButton, ControlKind::PushButton, "Set To Today", 10, 47, 112, 14, Button},
    }}),
}};

}  // namespace
