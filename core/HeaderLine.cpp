// Texts of the list's heading lines and of the main window's header line.
#include "core/HeaderLine.h"

#include "core/ComingList.h"
#include "core/Dates.h"

namespace knot {

// daysAhead goes into the text as a plain decimal number, so code ComingHeading with 7 gives "***
// Coming In The Next 7 days... ***". The other codes ignore it.
std::string HeadingText(int code, int daysAhead) {
    const std::string days = std::to_string(daysAhead);
    switch (code) {
    case NothingTodayHeading: return "***   Nothing To Remember Today!   ***";
    case TodayHeading: return "***   TODAY   ***";
    case NothingComingHeading: return "***   Nothing Coming In The Next " + days + " Days... ***";
    case ComingHeading: return "***   Coming In The Next " + days + " days... ***";
    case ViewingArchiveLine: return "***   Viewing Archive!  No Current Events! ***";
    case ViewingHolidaysLine: return "***   Viewing Holiday List!  No Current Events! ***";
    default: return " ";
    }
}

std::string ClockText(int hour, int minute) { return TimeText(hour, minute); }

std::string HeaderLineText(int viewedWeekday, char dateSeparator) {
    const std::string time = ClockText(CurrentHour(), CurrentMinute());
    // viewedWeekday counts from 1 for Sunday while the name lookup counts from 0, so 6 becomes 5,
    // Friday.
    const std::string weekday = WeekdayName(viewedWeekday - 1);
    // This form takes its whole date from TodayDateText, so dateSeparator affects only the text
    // for another day.
    if (ViewedDayIsToday()) return weekday + ", " + TodayDateText() + "  " + time;
    const MonthDay viewed = ViewedDay();
    // The viewed day supplies month and day, and the year is the current one.
    return "Today is " + TodayDateText() + " " + time + "  Now Viewing: " + weekday + ", " +
           DateText(viewed.month, viewed.day) + dateSeparator + std::to_string(CurrentYear());
}

std::string HeaderLineText() { return HeaderLineText(ViewedWeekday(), DateSeparator()); }

}  // namespace knot
