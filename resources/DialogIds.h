// Template and control ids that the dialog templates and the dialogs built from them share, each declared here once.
#pragma once

namespace knot {

// The Help button of every dialog that has one at 1005.
inline constexpr int HelpButton = 1005;

// The event editor and the dialogs it opens, with Day To View.
inline constexpr int EditorTemplate = 103;
inline constexpr int SearchForTemplate = 104;
inline constexpr int EventListTemplate = 105;
inline constexpr int YearFinderTemplate = 107;
inline constexpr int DayToViewTemplate = 112;

// The Month and Day boxes with their labels, laid out alike in the editor, Search For and Day To View.
namespace monthdayctl {
inline constexpr int MonthLabel = 1045;
inline constexpr int MonthBox = 1013;
inline constexpr int DayLabel = 1044;
inline constexpr int DayBox = 1014;
}  // namespace monthdayctl

// Controls of template 103.
namespace editorctl {
using monthdayctl::DayBox;
using monthdayctl::DayLabel;
using monthdayctl::MonthBox;
using monthdayctl::MonthLabel;
inline constexpr int YearLabel = 1041;
inline constexpr int YearBox = 1016;
inline constexpr int AgeButton = 1043;
inline constexpr int NameBox = 1002;
inline constexpr int EventBox = 1004;
inline constexpr int ChooseButton = 1027;
inline constexpr int Address1Box = 1006;
inline constexpr int Address2Box = 1008;
inline constexpr int Address3Box = 1010;
inline constexpr int PhoneBox = 1011;
inline constexpr int NotesBox = 1015;
inline constexpr int AnnualButton = 1031;
inline constexpr int MonthlyButton = 1032;
inline constexpr int BiMonthlyButton = 1033;
inline constexpr int AppointmentButton = 1034;
inline constexpr int WeeklyButton = 1035;
inline constexpr int EveryOtherWeekButton = 1036;
inline constexpr int NthDayButton = 1037;
inline constexpr int FirstButton = 32778;
inline constexpr int PreviousButton = 1009;
inline constexpr int NextButton = 1012;
inline constexpr int LastButton = 32779;
inline constexpr int CalendarButton = 32797;
inline constexpr int SearchButton = 1017;
inline constexpr int SearchNextButton = 1023;
inline constexpr int NewButton = 1021;
inline constexpr int DeleteButton = 1022;
inline constexpr int PositionText = 1024;
using knot::HelpButton;
}  // namespace editorctl

// Controls of template 104 besides the Month and Day boxes.
namespace searchforctl {
inline constexpr int TextBox = 1022;
inline constexpr int HelpButton = 1021;
}  // namespace searchforctl

// Controls of template 105.
namespace eventlistctl {
inline constexpr int List = 1000;
inline constexpr int HelpButton = 1021;
}  // namespace eventlistctl

// Controls of template 107 besides Help.
namespace yearfinderctl {
inline constexpr int YearsBox = 1022;
}  // namespace yearfinderctl

// Controls of template 112 besides the Month and Day boxes and Help.
namespace daytoviewctl {
inline constexpr int SetToTodayButton = 1048;
}  // namespace daytoviewctl

}  // namespace knot
