// Texts of the list's heading lines and of the main window's header line.
#pragma once

#include <string>

namespace knot {

// The text of a HeaderCode line: 3001..3004, 3006, 3007 as the window shows them (%d of 3003
// and 3004 replaced by daysAhead); a single space for 3005 and for any other code.
std::string HeadingText(int code, int daysAhead);

// The clock as the header line shows it: TimeText ("12:05pm" at noon).
std::string ClockText(int hour, int minute);

// The header line of the main window for the ViewedDay and the clock:
//   today viewed:  "Monday, 05/08/1995  09:41am"
//   another day:   "Today is 05/08/1995 09:41am  Now Viewing: Friday, 12/25/1995"
// viewedWeekday is the build's ViewedWeekday (1 = Sunday .. 7); dateSeparator the separator the
// caller uses between the viewed day and the year (the main view's cached one).
std::string HeaderLineText(int viewedWeekday, char dateSeparator);
// The same with the last build's ViewedWeekday and DateSeparator read now.
std::string HeaderLineText();

}  // namespace knot
