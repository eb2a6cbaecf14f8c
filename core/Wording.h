// Wording of event lines and the keyword rule that picks their pictures.
#pragma once

#include "core/ComingList.h"
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "core/EventRows.h"

#include <string>
#include <string_view>

namespace knot {

// Picture codes of the keyword table (small bitmaps), and the default.
inline constexpr int DefaultPicture = 104;
inline constexpr int DefaultBigPicture = 114;
inline constexpr int HolidayPicture = 127;

// The picture code of the first keyword row found in the upper-cased first 99 characters of
// text; DefaultPicture when none matches.
int PictureCode(std::string_view text);
// The large-bitmap id for the same search over the first 199 characters, without the "***"
// row; DefaultBigPicture when none matches.
int BigPictureCode(std::string_view text);

// "1st ", "2nd ", "3rd ", "4th ", "11th ", "21st ", ...: the number and a suffix ending in a
// space; empty for 0 and for negative counts.
std::string OrdinalText(int n);

// The description of an event's occurrence in year (at most 79 characters): "NAME's
// <ordinal>EVENT" for birthdays and weddings (ordinal = year - STARTYR, the years reached on
// that occurrence; none when STARTYR is 0), otherwise "NAME EVENT", or EVENT alone when NAME is
// empty.
std::string EventDescription(const EventRecord& record, int year);
// The same for the event's next occurrence: OccurrenceYear of its MONTH and DAY, or for an
// appointment its own year, STARTYR (an appointment therefore never shows a count).
std::string EventDescription(const EventRecord& record);
// The year of the event's next occurrence, as EventDescription (record) counts to.
int DescriptionYear(const EventRecord& record);
// The same description whole, as the event detail shows it (name and event of up to 80
// characters each).
std::string FullEventDescription(const EventRecord& record, int year);

// How much of the description a line carries: the list's 79 characters, or the whole of it, as
// the printout has room for by going on to the next rows.
enum class DescriptionLength { Listed, Whole };

// "<DateText(MONTH, DAY)> <TimeText(MINUTES, HOURS)>  <description>".
std::string AppointmentLineText(const EventRecord& record, DescriptionLength length = DescriptionLength::Listed);

// The date an event line stands for, with its year, for the record read from the row the line
// refers to: the date the line carries (a rule's occurrence), else the event's own MONTH and
// DAY (an NthDayOfMonth row resolved to its next occurrence). The year is the line's own when
// it has one, else the OccurrenceYear of that date (the resolved year for an nth weekday). The
// list line, the printout and the event detail all show this date.
OccurrenceDate LineDate(const EventRecord& record, const ListItem& line);

// The text of an event line of the main list, for the record read (without notes) from the row
// the line refers to, dated by LineDate.
std::string ListLineText(const EventRecord& record, const ListItem& line,
                         DescriptionLength length = DescriptionLength::Listed);

// The picture code of an event line whose ListLineText is lineText: HolidayPicture for a line of
// the holiday table, else PictureCode of the text (so a drawn line is worded once).
int LinePictureCode(const ListItem& line, std::string_view lineText);

// Reads the row an event line refers to (row code + 1, without notes) through rows, from the
// holiday table when the line comes from there, else from the events table. A row that cannot
// be read gives a cleared record and false.
bool ReadLineRecord(EventRows& rows, const ListItem& line, EventRecord& record);

// One line of a built list as text, as the window, knot --list, the printout and the tests all
// word it: a heading (the coming heading with daysAhead), an empty text for the blank line and
// past the end, an event line as the ListLineText of its row (of a cleared event when the row
// cannot be read).
std::string ListedLineText(EventRows& rows, const ListItem& line, int daysAhead,
                           DescriptionLength length = DescriptionLength::Listed);

}  // namespace knot
