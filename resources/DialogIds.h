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

// Template 100 (the About box) and 115 (the splash window), which show the large icon alike.
inline constexpr int AboutTemplate = 100;
inline constexpr int SplashTemplate = 115;
inline constexpr int LargeIconControl = 1008;

// Controls of template 100 that show the system lines.
namespace aboutctl {
inline constexpr int Memory = 101;
inline constexpr int Resources = 102;
inline constexpr int Coprocessor = 106;
inline constexpr int Disk = 107;
}  // namespace aboutctl

// Template 102, the main view's form, and its controls.
inline constexpr int MainViewTemplate = 102;
inline constexpr int EventListControl = 1000;
inline constexpr int HeaderLineControl = 1001;
inline constexpr int QuotationControl = 1002;

// Template 108 and its controls besides Help.
inline constexpr int PreferencesTemplate = 108;
namespace prefctl {
inline constexpr int DaysAhead = 1033;
inline constexpr int MonthDay = 1034;
inline constexpr int DayMonth = 1035;
inline constexpr int Separator = 1036;
inline constexpr int BigPictures = 1037;
inline constexpr int TodayOnly = 1038;
inline constexpr int Archive = 1039;
inline constexpr int PurgeDays = 1040;
inline constexpr int PurgeWarn = 1041;
inline constexpr int PrintHead = 1042;
inline constexpr int SyncDir = 1043;
inline constexpr int RemindAtTimes = 1044;
inline constexpr int LeadTime = 1045;
inline constexpr int Help = HelpButton;
}  // namespace prefctl

// Template 109 and its controls.
inline constexpr int MissedAppointmentsTemplate = 109;
namespace missedctl {
inline constexpr int PurgeAllNow = 1;  // IdOk
inline constexpr int LookLater = 2;    // IdCancel
inline constexpr int List = 1000;
inline constexpr int Help = HelpButton;
}  // namespace missedctl

// Template 111 and its controls.
inline constexpr int LoadEventsListTemplate = 111;
namespace loadlistctl {
inline constexpr int FileList = 1000;
inline constexpr int Name = 1022;
inline constexpr int Help = HelpButton;
}  // namespace loadlistctl

// Template 114, the calendar, and its paging buttons.
inline constexpr int CalendarTemplate = 114;
namespace calendarctl {
inline constexpr int PreviousMonth = 1052;  // "<"
inline constexpr int NextMonth = 1053;      // ">"
}  // namespace calendarctl

// Template 117, the event detail, and its controls.
inline constexpr int EventDetailTemplate = 117;
namespace detailctl {
inline constexpr int Help = HelpButton;
inline constexpr int Details = 1022;
inline constexpr int Notes = 1023;
inline constexpr int Print = 1031;
inline constexpr int Picture = 1040;
}  // namespace detailctl

// Template 118, the sort's progress, and its text.
inline constexpr int SortEventsTemplate = 118;
inline constexpr int SortProgressControl = 208;

}  // namespace knot
