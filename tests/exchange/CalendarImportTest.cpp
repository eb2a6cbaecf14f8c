// Tests of the import: foreign events mapped to kinds, rules knot cannot hold, bad calendars, and
// the round trip of every kind through an export into an empty events list.
#include "ExchangeTestSupport.h"

#include "exchange/CalendarExport.h"
#include "exchange/CalendarImport.h"
#include "core/Occurrences.h"
#include "storage/StorageTestSupport.h"

#include <fstream>

using namespace exchangetest;
using namespace knot;
using knottest::Event;
using knottest::MemoryEventRows;

namespace {

// Reads iCalendar texts and compares the rows, report lines and errors that come out with expected
// texts, taking 8 May 2026 as today. The mapping cases wrap a single VEVENT, the refusal cases
// give whole calendars, and the round trips send rows through ExportCalendar and back through
// ReadCalendar. Where rows are stored, AddNewEvents writes them to the current events table, which
// has to be created first. The time zone is shared state and must be set before a reading, because
// it decides the local day and hour of a timed event.
class CalendarImportTest : public ExchangeTest {
protected:
    // The rows of a calendar of one VEVENT with the given lines, described; then the skip lines.
    static std::string Imported(const std::string& eventLines) {
        // The event lines go in front of END:VEVENT without a separator, so the last of them must
        // bring its own line end. UID and DTSTAMP are supplied here, and a case does not repeat
        // them.
        const CalendarReading reading = ReadCalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                                     "BEGIN:VEVENT\r\nUID:1@test\r\nDTSTAMP:20260101T000000Z\r\n" +
                                                     eventLines + "END:VEVENT\r\nEND:VCALENDAR\r\n");
        // An error comes first in the text, so a refused calendar shows its reason in the failed
        // comparison and not just an empty result.
        std::string text = reading.error;
        // Describe gives name, event, six numbers and notes. The numbers are kind, day, month,
        // hour, minute and start year: "|Party|3 30 5 20 0 2026|" is an appointment on 30 May 2026
        // at 20:00. For an nth-weekday row the day is the weekday and the hour's place holds the
        // ordinal, so "7 4 11 4 0 0" is the fourth Thursday of November.
        for (const ImportedEvent& e : reading.events) text += Describe(e.record, e.notes) + "\n";
        for (const std::string& line : reading.lines) text += line + "\n";
        return text;
    }

    // All rows of the current events table, described with their notes.
    static std::string TableRows() {
        std::string text;
        // Rows are numbered from 1 up to and including EventCount. They are described in table
        // order, so a comparison of two such texts also notices rows that changed places.
        for (int n = 1; n <= EventCount(); ++n) {
            EventRecord record;
            NotesBuffer notes;
            ReadEvent(n, record, &notes);
            text += Describe(record, notes) + "\n";
        }
        return text;
    }
};

// The kind numbers in the expected texts are 0 annual, 1 bi-monthly, 2 monthly, 3 appointment, 4
// weekly, 5 every other week and 7 nth weekday. One event may become several rows, and what a row
// cannot hold is said in a line after the rows, so nothing is dropped silently in these cases.
TEST_F(CalendarImportTest, ForeignEventsBecomeTheKindsThatHoldThem) {
    struct Case {
        const char* name;
        // The local zone that times are converted to, not the zone of the event, which its own
        // lines give. 22:00 in New York on 31 December 2026 is 03:00 in UTC a day later, so the
        // row gets 1 January and the year 2027.
        const char* zone;
        // Complete property lines, each with its CRLF. DTEND is the first day after an all-day
        // event: from 20260702 to 20260705 are three days, the 2nd, 3rd and 4th.
        std::string lines;
        // Rows first and report lines after them, each ended by a line feed. A skipped event has a
        // line and no row.
        std::string expected;
    };
    // The accented letter takes two bytes, the 80th and 81st. A cut between them would leave half
    // a character and with it invalid UTF-8, so the text ends before the letter, at 79 bytes.
    const std::string long80 = std::string(79, 'x') + "\xC3\xA9" + "tail";  // é across the 80th byte
    // Whether a series is over is decided by its last date. Ten weekly dates from 4 May 2026 end
    // 63 days later, on 6 July, so the row is kept and the end is reported; ten from 5 January end
    // on 9 March, which has passed. An every-other-week anchor moves in steps of 14 days: 3
    // January 2025 plus 26 steps, or 364 days, is 2 January 2026. Of the two days "Standup" leaves
    // out, 5 January has passed and goes unmentioned.
    const std::vector<Case> cases = {
        {"single all-day event: an appointment of its day at 00:00", "UTC", "SUMMARY:Trip\r\nDTSTART;VALUE=DATE:20260704\r\n",
         "|Trip|3 4 7 0 0 2026|\n"},
        {"single all-day event today", "UTC", "SUMMARY:Fair\r\nDTSTART;VALUE=DATE:20260508\r\nDTEND;VALUE=DATE:20260509\r\n",
         "|Fair|3 8 5 0 0 2026|\n"},
        {"a holiday of a past year is skipped", "UTC", "SUMMARY:Easter Sunday\r\nDTSTART;VALUE=DATE:20230409\r\n",
         "'Easter Sunday' is not imported: it was on 2023-04-09\n"},
        {"a past appointment is skipped", "UTC", "SUMMARY:Call\r\nDTSTART:20260507T090000Z\r\n",
         "'Call' is not imported: it was on 2026-05-07\n"},
        {"a 3-day trip: each of its days", "UTC",
         "SUMMARY:Trip\r\nDTSTART;VALUE=DATE:20260702\r\nDTEND;VALUE=DATE:20260705\r\n",
         "|Trip|3 2 7 0 0 2026|\n|Trip|3 3 7 0 0 2026|\n|Trip|3 4 7 0 0 2026|\n"
         "'Trip': a 3-day event, listed on each of its days\n"},
        {"a span by DURATION that began yesterday: from today on", "UTC",
         "SUMMARY:Fest\r\nDTSTART;VALUE=DATE:20260507\r\nDURATION:P3D\r\n",
         "|Fest|3 8 5 0 0 2026|\n|Fest|3 9 5 0 0 2026|\n'Fest': a 3-day event, listed on each of its days from today on\n"},
        {"a span that has passed", "UTC", "SUMMARY:Fest\r\nDTSTART;VALUE=DATE:20260501\r\nDTEND;VALUE=DATE:20260503\r\n",
         "'Fest' is not imported: it was from 2026-05-01 to 2026-05-02\n"},
        {"a span of 40 days: its first day", "UTC",
         "SUMMARY:Semester\r\nDTSTART;VALUE=DATE:20260601\r\nDTEND;VALUE=DATE:20260711\r\n",
         "|Semester|3 1 6 0 0 2026|\n'Semester': a 40-day event, listed on its first day only\n"},
        {"a timed event over midnight into the next day is an appointment of its start", "UTC",
         "SUMMARY:Party\r\nDTSTART:20260530T200000Z\r\nDTEND:20260531T020000Z\r\n",
         "|Party|3 30 5 20 0 2026|\n'Party': listed at its start only, not until its end 2026-05-31 02:00\n"},
        {"a timed event ending at midnight is said nothing of", "UTC",
         "SUMMARY:Gala\r\nDTSTART:20260530T200000Z\r\nDTEND:20260531T000000Z\r\n", "|Gala|3 30 5 20 0 2026|\n"},
        {"yearly birthday: the possessive taken apart", "UTC",
         "SUMMARY:Ann's Birthday\r\nDTSTART;VALUE=DATE:19900312\r\nRRULE:FREQ=YEARLY\r\n",
         "Ann|Birthday|0 12 3 0 0 1990|\n"},
        {"yearly by month and day", "UTC",
         "SUMMARY:Leap\r\nDTSTART;VALUE=DATE:20240229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29\r\n",
         "|Leap|0 29 2 0 0 2024|\n"},
        {"yearly nth weekday", "UTC",
         "SUMMARY:Thanksgiving\r\nDTSTART;VALUE=DATE:20261126\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH\r\n",
         "|Thanksgiving|7 4 11 4 0 0|\n"},
        {"yearly last weekday", "UTC",
         "SUMMARY:Memorial Day\r\nDTSTART;VALUE=DATE:20260525\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO\r\n",
         "|Memorial Day|7 1 5 5 0 0|\n"},
        {"monthly on the start's day", "UTC", "SUMMARY:Rent\r\nDTSTART;VALUE=DATE:20250103\r\nRRULE:FREQ=MONTHLY\r\n",
         "|Rent|2 3 0 0 0 2025|\n"},
        {"monthly on two days: one row each", "UTC",
         "SUMMARY:Bills\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=20,5\r\n",
         "|Bills|2 5 0 0 0 2026|\n|Bills|2 20 0 0 0 2026|\n"},
        {"1st and 15th: bi-monthly", "UTC",
         "SUMMARY:Pay\r\nDTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15,1\r\n",
         "|Pay|1 1 0 0 0 2026|\n"},
        {"weekly on the start's weekday, its time dropped", "UTC",
         "SUMMARY:Yoga\r\nDTSTART:20260106T180000Z\r\nRRULE:FREQ=WEEKLY\r\n",
         "|Yoga|4 2 0 0 0 0|\n'Yoga': repeats without its time 18:00\n"},
        {"a weekly meeting until March, its time, a day it leaves out and one it adds", "Europe/Berlin",
         "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20260105T093000\r\n"
         "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270329T073000Z\r\nEXDATE;TZID=Europe/Berlin:20260105T093000\r\n"
         "EXDATE;TZID=Europe/Berlin:20260525T093000\r\nRDATE;TZID=Europe/Berlin:20260527T093000\r\n",
         "|Standup|4 1 0 0 0 0|\n'Standup': repeats without its end 2027-03-29; repeats without its time 09:30; "
         "listed also on the days it leaves out, 2026-05-25; not listed on the days it adds, 2026-05-27\n"},
        {"COUNT whose end is to come", "UTC",
         "SUMMARY:Course\r\nDTSTART;VALUE=DATE:20260504\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n",
         "|Course|4 1 0 0 0 0|\n'Course': repeats without its end 2026-07-06\n"},
        {"a yearly 2-day festival", "UTC",
         "SUMMARY:Festival\r\nDTSTART;VALUE=DATE:20200815\r\nDTEND;VALUE=DATE:20200817\r\nRRULE:FREQ=YEARLY\r\n",
         "|Festival|0 15 8 0 0 2020|\n'Festival': a 2-day event, listed on its first day each time\n"},
        {"a yearly series that begins next year", "UTC",
         "SUMMARY:Reunion\r\nDTSTART;VALUE=DATE:20270601\r\nRRULE:FREQ=YEARLY\r\n",
         "|Reunion|0 1 6 0 0 2027|\n'Reunion': listed before its start 2027-06-01 too\n"},
        {"an all-day birthday on 29 February", "UTC",
         "SUMMARY:Leap's Birthday\r\nDTSTART;VALUE=DATE:19960229\r\nRRULE:FREQ=YEARLY\r\n",
         "Leap|Birthday|0 29 2 0 0 1996|\n"},
        {"weekly on three days: one row each", "UTC",
         "SUMMARY:Run\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n",
         "|Run|4 1 0 0 0 0|\n|Run|4 3 0 0 0 0|\n|Run|4 5 0 0 0 0|\n"},
        {"every other week anchored on its cycle's first date this year", "UTC",
         "SUMMARY:Pay Day\r\nDTSTART;VALUE=DATE:20250103\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20301231\r\n",
         "|Pay Day|5 2 1 0 0 2026|\n'Pay Day': repeats without its end 2030-12-31\n"},
        {"every other week since 1899, across 1900 that had no 29 February", "UTC",
         "SUMMARY:Old Club\r\nDTSTART;VALUE=DATE:18991229\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n",
         "|Old Club|5 9 1 0 0 2026|\n"},
        {"every other week from a later year", "UTC",
         "SUMMARY:Later\r\nDTSTART;VALUE=DATE:20270301\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n",
         "|Later|5 1 3 0 0 2027|\n'Later': listed before its start 2027-03-01 too\n"},
        {"every other week on another weekday than the start", "UTC",
         "SUMMARY:Chess\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH\r\n",
         "|Chess|5 8 1 0 0 2026|\n"},
        {"timed event in UTC: appointment at Berlin's local time", "Europe/Berlin",
         "SUMMARY:Dentist Appointment\r\nDTSTART:20260508T073000Z\r\nDESCRIPTION:Bring the card.\\nAnd the letter.\r\n"
         "LOCATION:Dr. Lee\\, 4 High St\\, Springfield\\, Ohio\r\n",
         "|Dentist Appointment|3 8 5 9 30 2026|Bring the card.\r\nAnd the letter.\r\nLocation: Dr. Lee, 4 High St, "
         "Springfield, Ohio\n"},
        {"timed event in New York, seen in UTC", "UTC",
         "SUMMARY:Call\r\nDTSTART;TZID=America/New_York:20261231T220000\r\n", "|Call|3 1 1 3 0 2027|\n"},
        {"floating time as it is", "Europe/Berlin", "SUMMARY:Call\r\nDTSTART:20261231T220000\r\n",
         "|Call|3 31 12 22 0 2026|\n"},
        {"texts cut on a character boundary", "UTC", "SUMMARY:" + long80 + "\r\nDTSTART;VALUE=DATE:20260704\r\n",
         "|" + std::string(79, 'x') + "|3 4 7 0 0 2026|\n"},
        {"a title with a line break", "UTC", "SUMMARY:Two\\nlines\r\nDTSTART;VALUE=DATE:20260704\r\n",
         "|Two lines|3 4 7 0 0 2026|\n"},
        {"COUNT that has run out", "UTC", "SUMMARY:Course\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n",
         "'Course' is not imported: its repetition ended on 2026-03-09\n"},
        {"UNTIL in the past", "UTC", "SUMMARY:Old\r\nDTSTART;VALUE=DATE:20200105\r\nRRULE:FREQ=WEEKLY;UNTIL=20260507\r\n",
         "'Old' is not imported: its repetition ended on 2026-05-07\n"},
        {"BYSETPOS", "UTC",
         "SUMMARY:Last workday\r\nDTSTART;VALUE=DATE:20260130\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\n",
         "'Last workday' is not imported: its rule FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1 is not one knot can "
         "hold\n"},
        {"hourly", "UTC", "SUMMARY:Pill\r\nDTSTART:20260105T080000Z\r\nRRULE:FREQ=HOURLY;INTERVAL=8\r\n",
         "'Pill' is not imported: its rule FREQ=HOURLY;INTERVAL=8 is not one knot can hold\n"},
        {"daily", "UTC", "SUMMARY:Walk\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=DAILY\r\n",
         "'Walk' is not imported: its rule FREQ=DAILY is not one knot can hold\n"},
        {"monthly on the second Tuesday: a row for each month", "UTC",
         "SUMMARY:Club\r\nDTSTART;VALUE=DATE:20260113\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n",
         "|Club|7 2 1 2 0 0|\n|Club|7 2 2 2 0 0|\n|Club|7 2 3 2 0 0|\n|Club|7 2 4 2 0 0|\n|Club|7 2 5 2 0 0|\n"
         "|Club|7 2 6 2 0 0|\n|Club|7 2 7 2 0 0|\n|Club|7 2 8 2 0 0|\n|Club|7 2 9 2 0 0|\n|Club|7 2 10 2 0 0|\n"
         "|Club|7 2 11 2 0 0|\n|Club|7 2 12 2 0 0|\n"},
        {"the last Sunday of March and October", "UTC",
         "SUMMARY:Clocks\r\nDTSTART;VALUE=DATE:20260329\r\nRRULE:FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU\r\n",
         "|Clocks|7 0 3 5 0 0|\n|Clocks|7 0 10 5 0 0|\n"},
        {"every Tuesday of a month", "UTC",
         "SUMMARY:Market\r\nDTSTART;VALUE=DATE:20260106\r\nRRULE:FREQ=MONTHLY;BYDAY=TU\r\n",
         "'Market' is not imported: its rule FREQ=MONTHLY;BYDAY=TU is not one knot can hold\n"},
        {"every third week", "UTC", "SUMMARY:Cut\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;INTERVAL=3\r\n",
         "'Cut' is not imported: its rule FREQ=WEEKLY;INTERVAL=3 is not one knot can hold\n"},
        {"a changed occurrence", "UTC",
         "SUMMARY:Moved\r\nRECURRENCE-ID;VALUE=DATE:20260105\r\nDTSTART;VALUE=DATE:20260106\r\n",
         "'Moved' is not imported: it changes one occurrence of a repeating event\n"},
        {"no start", "UTC", "SUMMARY:Sometime\r\n", "'Sometime' is not imported: it has no start\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone stays set from one case to the next, so it is set for each case, before the
        // reading that depends on it.
        SetZone(c.zone);
        // Rows and lines are compared as one text, so an extra row or an unexpected remark fails a
        // case just as a missing one does.
        EXPECT_EQ(Imported(c.lines), c.expected);
    }
}

// One bad line refuses the whole calendar, even when sound events stand before it, so an import
// cannot end up half done. Messages count lines from 1 as they stand in the file, and a folded
// property is named by the line it begins on.
TEST_F(CalendarImportTest, BadCalendarsAreRefusedWhole) {
    const std::string event = "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20260704\r\nSUMMARY:A\r\nEND:VEVENT\r\n";
    const std::string good = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + "END:VCALENDAR\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The case that is cut short loses 20 bytes: the 15 of END:VCALENDAR with its line end and the
    // last 5 of END:VEVENT. The missing calendar end is what gets reported, not the broken event
    // before it.
    const std::vector<Case> cases = {
        {"empty", "", "it is not an iCalendar file (it does not begin with BEGIN:VCALENDAR)"},
        {"plain text", "Dear John,\nsee you on Friday.\n",
         "it is not an iCalendar file (it does not begin with BEGIN:VCALENDAR)"},
        {"cut short", good.substr(0, good.size() - 20), "it is cut short (it does not end with END:VCALENDAR)"},
        {"an event without its end", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260704\r\nEND:VCALENDAR\r\n",
         "line 4 ends a VCALENDAR, but the VEVENT of line 2 has no END"},
        {"a second calendar cut short", good + "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 11 ends a VCALENDAR, but the VEVENT of line 10 has no END"},
        {"an end without its begin", "BEGIN:VCALENDAR\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 2 ends a VEVENT, but the VCALENDAR of line 1 has no END"},
        {"a calendar inside a calendar", "BEGIN:VCALENDAR\r\n" + good,
         "the VCALENDAR of line 1 has no END"},
        {"an end after the last", good + "END:VCALENDAR\r\n", "line 9 ends a VCALENDAR that was not begun"},
        {"components nested too deep", [] {
             std::string text = "BEGIN:VCALENDAR\r\n";
             for (int i = 0; i < 20; ++i) text += "BEGIN:X-DEEP\r\n";
             // Each component is closed again, so the depth is the sole reason for the refusal and
             // not a missing END.
             for (int i = 0; i < 20; ++i) text += "END:X-DEEP\r\n";
             return text + "END:VCALENDAR\r\n";
         }(),
         "line 17 nests components more than 16 deep"},
        {"a line of 1 MB", "BEGIN:VCALENDAR\r\nX-JUNK:" + std::string(1 << 20, 'j') + "\r\n" + event + "END:VCALENDAR\r\n",
         "line 2 is longer than 131072 bytes"},
        {"a line of 5 MB in folds", [] {
             std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-JUNK:";
             // Each folded piece is 65536 bytes and a space, well below the 131072 allowed for one
             // line. Joined, the 80 pieces make 5242880 bytes and pass the separate limit of
             // 4194304 for an unfolded property.
             for (int i = 0; i < 80; ++i) text += std::string(65536, 'j') + "\r\n ";
             return text + "\r\nEND:VCALENDAR\r\n";
         }(),
         "line 3 is longer than 4194304 bytes"},
        {"not UTF-8", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xE9\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 3 is not UTF-8 text"},
        {"a zero byte", good + std::string(1, '\0'), "it is not text (it holds zero bytes)"},
        {"a property libical cannot read",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:soon\r\nSUMMARY:A\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 3 has a DTSTART that cannot be read: 'soon'"},
        {"a line that is no property", "BEGIN:VCALENDAR\r\njunk\r\nEND:VCALENDAR\r\n",
         "line 2 is not an iCalendar property"},
        {"a folded bad line is named by its first line",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:A\r\nDTST\r\n ART:so\r\n on\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 4 has a DTSTART that cannot be read: 'soon'"},
        {"an empty rule would change the dates",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260704\r\nRRULE:\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "line 4 has no value for its RRULE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarReading reading = ReadCalendar(c.text);
        EXPECT_EQ(reading.error, c.error);
        // The error alone would not show that events read before the bad line were thrown away.
        // The case with a second calendar has such an event in its first.
        EXPECT_TRUE(reading.events.empty());
    }
    // What is sound reads: with a byte order mark, and two calendars in one file.
    EXPECT_EQ(ReadCalendar("\xEF\xBB\xBF" + good).events.size(), 1u);
    // Both copies carry the same UID and still count as two events, so a reading does not merge
    // them.
    EXPECT_EQ(ReadCalendar(good + good).events.size(), 2u);

    // A file too large is refused before it is read; a missing one is named as such.
    const std::string big = dir_.file("big.ics");
    {
        // The block closes the stream, which writes out its buffer, before the file's size is
        // looked at. Binary mode keeps the line ends as they are.
        std::ofstream out(big, std::ios::binary);
        out << good;
        // Writing one byte at offset MaxImportBytes makes the file one byte larger than the limit.
        // The gap in front of it is not written piece by piece, so the test needs no buffer of
        // that size.
        out.seekp(static_cast<std::streamoff>(knot::MaxImportBytes));
        out << 'x';
    }
    EXPECT_EQ(ReadCalendarFile(big).error, "it is larger than 256 MB");
    EXPECT_EQ(ReadCalendarFile(dir_.file("none.ics")).error, "no such file");
    // The directory does exist, so it must get another message than the missing file.
    EXPECT_EQ(ReadCalendarFile(dir_.path()).error, "it is not a file");
}

// Exports a row of each kind, reads the calendar back, stores the result in a new table and
// compares the two descriptions. Some rows come back in another form that means the same dates or
// time, and these carry an expected text of their own.
TEST_F(CalendarImportTest, EveryKindComesBackFromItsExport) {
    struct Case {
        const char* name;
        EventRecord record;
        std::string notes;
        std::string expected;  // empty: the row as it was
    };
    // The name holds a two-byte UTF-8 letter, and ADDRESS2 is left unset between the two address
    // fields that are filled.
    EventRecord full = Event("Jos\xC3\xA9", "Birthday", Annual, 5, 8, 1986);
    SetField(full.ADDRESS1, AddressWidth, "12 Main St, Apt 4");
    SetField(full.ADDRESS3, AddressWidth, "Springfield");
    SetField(full.PHONE, PhoneWidth, "555-1234");
    // The every-other-week row moves its anchor by 25 steps of 14 days, or 350 days, from 24
    // January 2025 to 9 January 2026, which keeps the same cycle. Hour 24 stands for a typed 12 pm
    // and returns as 12. A calendar does not carry over the mark of a marked appointment, so kind
    // 3 comes back.
    const std::vector<Case> cases = {
        {"birthday with address, phone and notes", full, "Likes cake.\r\nAnd tea.", ""},
        {"birthday without a year", Event("Ann", "Birthday", Annual, 12, 25), "", ""},
        {"29 February of a year without one", Event("Leap", "Birthday", Annual, 2, 29, 1987), "", ""},
        {"annual of a later year", Event("", "Party", Annual, 7, 4, 2030), "", ""},
        {"name and event of any kind", Event("Honda", "Car Payment", Monthly, 0, 15), "", ""},
        {"monthly with a start year", Event("", "Savings", Monthly, 0, 31, 2020), "", ""},
        {"bi-monthly: its unused day comes back as 1", Event("", "Rent", BiMonthly, 0, 7), "", "|Rent|1 1 0 0 0 0|"},
        {"weekly", Event("", "Trash Day", Weekly, 0, 2), "", ""},
        {"every other week: the anchor is the cycle's first date this year",
         Event("", "Pay Day", EveryOtherWeek, 1, 24, 2025), "", "|Pay Day|5 9 1 0 0 2026|"},
        {"nth weekday", Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), "", ""},
        {"appointment", Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 8, 2026, 9, 30), "Bring the card.", ""},
        {"marked appointment comes back unmarked", Event("", "Checkup", MarkedAppointment, 5, 8, 2026, 16, 5), "",
         "|Checkup|3 8 5 16 5 2026|"},
        {"a typed 12:30 PM comes back as hour 12", Event("", "Lunch", Appointment, 5, 9, 2026, 24, 30), "",
         "|Lunch|3 9 5 12 30 2026|"},
    };
    // MemoryEventRows clears the notes buffer on a read and has no notes of its own, so this type
    // adds them from a second list. Both lists share one index and must be filled together.
    struct NotesRows : MemoryEventRows {
        std::vector<std::string> notes;
        bool ReadEvent(int n, EventRecord& record, NotesBuffer* buffer) override {
            const bool read = MemoryEventRows::ReadEvent(n, record, buffer);
            // Runs after the base class has cleared the buffer, and only when the row exists, so n
            // - 1 is a valid index here.
            if (buffer && read) *buffer = notes[n - 1];
            return read;
        }
    } rows;
    std::string expected;
    for (const Case& c : cases) {
        rows.events.push_back(c.record);
        rows.notes.push_back(c.notes);
        // A given expected text ends with the bar that comes before the notes, so the notes can be
        // appended to it directly. The order is that of the cases, as TableRows will list them.
        expected += (c.expected.empty() ? Describe(c.record, c.notes) : c.expected + c.notes) + "\n";
    }
    // The stored rows are local times and must come back the same in any of these zones. Export
    // and reading have to use the same zone, or the hours would shift between them.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        SetZone(zone);
        const ExportOutcome exported = ExportCalendar(rows, false, zone);
        ASSERT_TRUE(exported.skipped.empty());
        const CalendarReading reading = ReadCalendar(exported.calendar);
        ASSERT_EQ(reading.error, "");
        // A report line would mean that the export wrote something the import cannot hold in full.
        EXPECT_TRUE(reading.lines.empty());
        // The char is promoted to int, so the name ends in its character code: RT85, RT69 and RT65
        // in ASCII. Zones with different first letters therefore get tables of their own, and each
        // import starts with an empty one. A zone added with the same first letter would share a
        // name.
        ASSERT_TRUE(CreateEventsTable(std::string("RT") + std::to_string(zone[0])));
        ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Existed);
        const ImportOutcome first = AddNewEvents(reading.events);
        EXPECT_EQ(first.error, "");
        EXPECT_EQ(first.added, static_cast<int>(cases.size()));
        EXPECT_EQ(TableRows(), expected);
        // A second import of the same file adds nothing.
        const ImportOutcome second = AddNewEvents(ReadCalendar(exported.calendar).events);
        // The rows are matched in the form in which they were stored. The pay day is read as 9
        // January 2026 again and is found, although the exported row had 24 January 2025.
        EXPECT_EQ(second.added, 0);
        EXPECT_EQ(second.alreadyThere, static_cast<int>(cases.size()));
        EXPECT_EQ(EventCount(), static_cast<int>(cases.size()));
    }
}

// An import is stored as a whole or not at all. The table has a row of its own first, so the test
// can tell taking back the new rows from emptying the table.
TEST_F(CalendarImportTest, ARowThatCannotBeWrittenTakesTheRowsAddedBeforeItAway) {
    ASSERT_TRUE(CreateEventsTable("FULL"));
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Existed);
    EventRecord kept = Event("Mom", "Birthday", Annual, 3, 12, 1990);
    // The row has to be appended before it can be written, and in an empty table it gets the
    // number 1.
    ASSERT_EQ(AppendEvent().number, 1);
    ASSERT_EQ(WriteEvent(1, kept, nullptr), 1);
    const std::string before = TableRows();
    // The length is kept beside the rows because bytes left behind the last counted row would not
    // show in TableRows.
    const std::size_t size = testsupport::ReadFile(dir_.file("FULL.DBF")).size();

    std::vector<ImportedEvent> events;
    for (const char* what : {"Trip", "Parade", "Fair"})
        events.push_back({Event("", what, Annual, 7, 4, 2026), ""});
    ImportOutcome outcome;
    {
        // Room for one more row of 499 bytes: the second event cannot be written.
        storagetest::FileSizeLimit limit(size + 499);
        outcome = AddNewEvents(events);
    }
    EXPECT_EQ(outcome.error, "the events table could not be written; no event was added");
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(TableRows(), before);
    // The same length as before shows that the first new row was removed from the file too, and
    // not merely left out of the count.
    EXPECT_EQ(testsupport::ReadFile(dir_.file("FULL.DBF")).size(), size);
}

}  // namespace

TEST_F(CalendarImportTest, ARoundTripKeepsEveryTimeOfDay) {
    // Every stored hour (24 is a typed 12 pm), at minutes 0, 1, 30 and 59: exported and read
    // again, each shows the same time, and each is said to be stored exactly.
    MemoryEventRows rows;
    // 25 hours with 4 minutes each make 100 rows. They are on 9 May 2026, the day after today,
    // because an appointment that has passed would be skipped and not read back.
    for (int hour = 0; hour <= 24; ++hour) {
        for (int minute : {0, 1, 30, 59}) rows.events.push_back(Event("", "At " + std::to_string(hour), Appointment, 5, 9, 2026, hour, minute));
    }
    for (const char* zone : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        SetZone(zone);
        const ExportOutcome exported = ExportCalendar(rows, false, zone);
        ASSERT_TRUE(exported.skipped.empty());
        const CalendarReading reading = ReadCalendar(exported.calendar);
        ASSERT_EQ(reading.error, "");
        // Has to hold before the loop, which uses one index for both lists.
        ASSERT_EQ(reading.events.size(), rows.events.size());
        EXPECT_EQ(reading.exact, static_cast<int>(rows.events.size()));
        for (std::size_t i = 0; i < rows.events.size(); ++i) {
            const EventRecord& before = rows.events[i];
            const EventRecord& after = reading.events[i].record;
            // Compares the times as they are shown, not as stored: hour 24 comes back as 12, and
            // both read as 12 pm.
            EXPECT_EQ(TimeText(FieldNumber(AppointmentHour(after)), FieldNumber(AppointmentMinute(after))),
                      TimeText(FieldNumber(AppointmentHour(before)), FieldNumber(AppointmentMinute(before))))
                << before.EVENT;
        }
    }
}

TEST_F(CalendarImportTest, AReadingKeepsItsRowsAndLinesWithinBounds) {
    // 1002 events that have passed: each is counted, the first 1000 said, then how many more.
    std::string past = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // Each event has its own UID, and its date lies years back, so it is skipped and leaves a
    // line.
    for (int i = 0; i < 1002; ++i)
        past += "BEGIN:VEVENT\r\nUID:p" + std::to_string(i) + "\r\nSUMMARY:Old\r\nDTSTART;VALUE=DATE:20200101\r\nEND:VEVENT\r\n";
    past += "END:VCALENDAR\r\n";
    const CalendarReading old = ReadCalendar(past);
    ASSERT_EQ(old.error, "");
    EXPECT_EQ(old.skipped, 1002);
    // The 1000 lines kept are followed by one that counts the rest, hence one more than
    // MaxReportedLines. 1002 - 1000 leaves the 2 in its text, while the skipped count still covers
    // them.
    ASSERT_EQ(old.lines.size(), MaxReportedLines + 1);
    EXPECT_EQ(old.lines.back(), "... and 2 more events like these");

    // Weekly on every day: seven rows an event, past MaxImportRows is refused whole.
    std::string many = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // The division rounds down, so one more event is needed to pass the limit: 50000 / 7 is 7142,
    // and 7143 events of seven rows make 50001. The limit counts rows, not events in the file.
    for (std::size_t i = 0; i < MaxImportRows / 7 + 1; ++i)
        many += "BEGIN:VEVENT\r\nUID:w" + std::to_string(i) +
                "\r\nSUMMARY:Walk\r\nDTSTART;VALUE=DATE:20260511\r\nRRULE:FREQ=WEEKLY;BYDAY=SU,MO,TU,WE,TH,FR,SA\r\n"
                "END:VEVENT\r\n";
    many += "END:VCALENDAR\r\n";
    const CalendarReading refused = ReadCalendar(many);
    EXPECT_EQ(refused.error, "it would add more than 50000 events");
    // The rows gathered before the limit was passed are not handed out either, so a caller cannot
    // store a part of them.
    EXPECT_TRUE(refused.events.empty());
}
