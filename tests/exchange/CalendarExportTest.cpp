// Tests of the export: the first date and rule of each kind, the texts, the UIDs and the zones.
#include "ExchangeTestSupport.h"

#include "exchange/CalendarExport.h"

#include <algorithm>

using namespace exchangetest;
using namespace knot;
using knottest::Event;
using knottest::MemoryEventRows;

namespace {

// Checks the turning of event rows into iCalendar text by ExportCalendar. The rows come from
// tables in memory, and the outcome carries the calendar, the number of events written and a line
// for each row left out. The tests unfold the calendar, pick out the properties of interest with
// LinesOf and compare them as plain text. Starts depend on the current day as well as on the row,
// and the expected dates here hold for a current year of 2026.
class CalendarExportTest : public ExchangeTest {};

// The start must be a real date that the rule also hits. An annual row starts in its own year, or
// in the current one if it has none or a later one (2030 becomes 2026). Monthly and weekly rows
// start at their first date of the current year, so Tuesdays begin on 6 January 2026.
TEST_F(CalendarExportTest, EachKindStartsAndRepeatsAsTheListShowsIt) {
    struct Case {
        const char* name;
        // Event takes name, event, kind, month, day, year, hour and minute, and some kinds reuse
        // these places. A weekly row has its weekday in the day (2 is Tuesday). An nth-weekday row
        // has the weekday in the day and the ordinal in the hour's place, so 5, 1, 0, 5 is the
        // last Monday of May.
        EventRecord record;
        // The zone shapes the start of appointments: UTC gives a trailing Z, a known zone gives a
        // TZID, and an unknown one gives neither, which iCalendar reads as local time wherever it
        // is opened. All-day starts are plain dates and carry no zone.
        const char* zone;
        std::string expected;  // the DTSTART and RRULE lines, or the line of a row not exported
    };
    // A yearly 29 February moves its start to the next leap year: 1987 to 1988, and 1897 to 1904.
    // The fortnightly rows stay on their cycle: 3 January 2025 plus 26 times 14 days is 2 January
    // 2026, and 24 January 2026 less 14 days is 10 January, as another step back would leave the
    // year.
    const std::vector<Case> cases = {
        {"birthday from its year", Event("John", "Birthday", Annual, 5, 8, 1986), "UTC",
         "DTSTART;VALUE=DATE:19860508\nRRULE:FREQ=YEARLY\n"},
        {"annual without a year", Event("", "Christmas", Annual, 12, 25), "UTC",
         "DTSTART;VALUE=DATE:20261225\nRRULE:FREQ=YEARLY\n"},
        {"annual of a later year is listed now", Event("", "Party", Annual, 7, 4, 2030), "UTC",
         "DTSTART;VALUE=DATE:20260704\nRRULE:FREQ=YEARLY\n"},
        {"29 February from the first leap year on", Event("Leap", "Birthday", Annual, 2, 29, 1987), "UTC",
         "DTSTART;VALUE=DATE:19880229\nRRULE:FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2\n"},
        {"29 February without a year", Event("", "Leap Day", Annual, 2, 29), "UTC",
         "DTSTART;VALUE=DATE:20280229\nRRULE:FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2\n"},
        {"29 February of 1897: 1900 has none", Event("Old", "Birthday", Annual, 2, 29, 1897), "UTC",
         "DTSTART;VALUE=DATE:19040229\nRRULE:FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2\n"},
        {"bi-monthly, whatever its day", Event("", "Rent", BiMonthly, 0, 7), "UTC",
         "DTSTART;VALUE=DATE:20260101\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15\n"},
        {"monthly on the 31st", Event("", "Savings", Monthly, 0, 31), "UTC",
         "DTSTART;VALUE=DATE:20260131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31\n"},
        {"weekly on Tuesdays", Event("", "Trash Day", Weekly, 0, 2), "UTC",
         "DTSTART;VALUE=DATE:20260106\nRRULE:FREQ=WEEKLY;BYDAY=TU\n"},
        {"fortnightly from last year's anchor, rolled over", Event("", "Pay Day", EveryOtherWeek, 1, 3, 2025), "UTC",
         "DTSTART;VALUE=DATE:20260102\nRRULE:FREQ=WEEKLY;INTERVAL=2\n"},
        {"fortnightly from the cycle's first date this year", Event("", "Pay Day", EveryOtherWeek, 1, 24, 2026),
         "UTC", "DTSTART;VALUE=DATE:20260110\nRRULE:FREQ=WEEKLY;INTERVAL=2\n"},
        {"last Monday of May", Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), "UTC",
         "DTSTART;VALUE=DATE:20260525\nRRULE:FREQ=YEARLY;BYDAY=-1MO;BYMONTH=5\n"},
        {"an ordinal past 5 is the last", Event("", "Club", NthDayOfMonth, 3, 0, 0, 9), "UTC",
         "DTSTART;VALUE=DATE:20260329\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\n"},
        {"third Tuesday of December", Event("", "Club Night", NthDayOfMonth, 12, 2, 0, 3), "UTC",
         "DTSTART;VALUE=DATE:20261215\nRRULE:FREQ=YEARLY;BYDAY=3TU;BYMONTH=12\n"},
        {"appointment in UTC", Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 8, 2026, 9, 30), "UTC",
         "DTSTART:20260508T093000Z\n"},
        {"marked appointment of next year", Event("", "Checkup", MarkedAppointment, 1, 4, 2027, 16, 5), "UTC",
         "DTSTART:20270104T160500Z\n"},
        {"a typed 12:30 PM (hour 24) is noon", Event("", "Lunch", Appointment, 5, 9, 2026, 24, 30), "UTC",
         "DTSTART:20260509T123000Z\n"},
        {"appointment in Berlin", Event("", "Meeting", Appointment, 5, 8, 2026, 9, 30), "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20260508T093000\n"},
        {"appointment in a zone libical does not know: floating", Event("", "Meeting", Appointment, 5, 8, 2026, 9, 30),
         "CET-1CEST", "DTSTART:20260508T093000\n"},
        {"monthly on day 0", Event("", "Nothing", Monthly, 0, 0), "UTC",
         "row 1 ('Nothing') is not exported: its day of the month is 0\n"},
        {"weekly on weekday 7", Event("", "Never", Weekly, 0, 7), "UTC",
         "row 1 ('Never') is not exported: its weekday is 7\n"},
        {"30 February", Event("", "Never", Annual, 2, 30), "UTC", "row 1 ('Never') is not exported: it has no date\n"},
        {"a blank row", Event("", "", Annual, 0, 0), "UTC", "row 1 ('') is not exported: it has no date\n"},
        {"appointment on 31 April", Event("", "Never", Appointment, 4, 31, 2026, 9, 0), "UTC",
         "row 1 ('Never') is not exported: it has no date\n"},
        {"appointment at minute 60", Event("", "Never", Appointment, 4, 30, 2026, 9, 60), "UTC",
         "row 1 ('Never') is not exported: its time is no time of day\n"},
        {"nth weekday with ordinal 0", Event("", "Never", NthDayOfMonth, 4, 1, 0, 0), "UTC",
         "row 1 ('Never') is not exported: it has no month, weekday or ordinal\n"},
        {"no kind", Event("", "Never", static_cast<EventType>(9), 4, 1), "UTC",
         "row 1 ('Never') is not exported: its TYPE 9 is no kind of event\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEventRows rows;
        // With a single row in the table, the skip lines speak of row 1.
        rows.events = {c.record};
        const ExportOutcome outcome = ExportCalendar(rows, false, c.zone);
        const std::string text = Unfolded(outcome.calendar);
        // A VTIMEZONE has DTSTART lines of its own and comes before the event in the Berlin case,
        // so the search begins at the first VEVENT. When the row was skipped there is none, and
        // find returns npos; the min turns that into the text's length, for which substr gives an
        // empty string instead of throwing.
        const std::size_t events = std::min(text.find("BEGIN:VEVENT"), text.size());
        std::string got = LinesOf(text.substr(events), {"DTSTART", "RRULE"});
        for (const std::string& line : outcome.skipped) got += line + "\n";
        EXPECT_EQ(got, c.expected);
        // The row is either written or reported, so that none disappears without a word.
        EXPECT_EQ(outcome.written + outcome.skipped.size(), 1u);
    }
}

TEST_F(CalendarExportTest, TextsUidsAndZones) {
    MemoryEventRows rows;
    // John is put in twice with equal contents, to see that two equal rows still get different
    // UIDs.
    EventRecord john = Event("John", "Birthday", Annual, 5, 8, 1986);
    SetField(john.ADDRESS1, AddressWidth, "12 Main St");
    // The semicolon is there for the escaping: iCalendar text needs a backslash before semicolons
    // and commas. ADDRESS3 stays empty and must leave no blank line in the description.
    SetField(john.ADDRESS2, AddressWidth, "Springfield; Ohio");
    SetField(john.PHONE, PhoneWidth, "555-1234");
    rows.events = {john, Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 8, 2026, 9, 30), john};
    rows.holidays = {Event("", "Mother's Day", NthDayOfMonth, 5, 0, 0, 2)};
    const std::string notes = "Likes cake.\r\nAnd tea.";
    // MemoryEventRows hands out no notes: give them through a table of our own.
    struct NotesRows : MemoryEventRows {
        std::string notes;
        // Rows count from 1, and a null buffer means that the caller wants no notes. Only the
        // first John gets them, which is why his twin's DESCRIPTION below begins with the address.
        bool ReadEvent(int n, EventRecord& record, NotesBuffer* buffer) override {
            const bool read = MemoryEventRows::ReadEvent(n, record, buffer);
            if (buffer && n == 1) *buffer = notes;
            return read;
        }
    } withNotes;
    withNotes.events = rows.events;
    withNotes.holidays = rows.holidays;
    withNotes.notes = notes;

    // The true asks for the holidays too: three events and one holiday make the four written.
    const ExportOutcome berlin = ExportCalendar(withNotes, true, "Europe/Berlin");
    const std::string text = Unfolded(berlin.calendar);
    EXPECT_EQ(berlin.written, 4);
    // SUMMARY joins name and event and has no ordinal, since one text serves the whole series;
    // X-KNOT-NAME keeps the name apart. The address lines are joined by line breaks in DESCRIPTION
    // and by commas in LOCATION, where those commas are escaped too. A row without notes, address
    // and phone gets neither property.
    EXPECT_EQ(LinesOf(text, {"SUMMARY", "DESCRIPTION", "LOCATION", "CATEGORIES", "X-KNOT-NAME", "X-KNOT-PHONE"}),
              "SUMMARY:John's Birthday\n"
              "DESCRIPTION:Likes cake.\\nAnd tea.\\n\\n12 Main St\\nSpringfield\\; Ohio\\nPhone: 555-1234\n"
              "LOCATION:12 Main St\\, Springfield\\; Ohio\n"
              "CATEGORIES:Annual\n"
              "X-KNOT-NAME:John\n"
              "X-KNOT-PHONE:555-1234\n"
              "SUMMARY:Dr. Lee Dentist Appointment\n"
              "CATEGORIES:Appointment\n"
              "X-KNOT-NAME:Dr. Lee\n"
              "SUMMARY:John's Birthday\n"
              "DESCRIPTION:12 Main St\\nSpringfield\\; Ohio\\nPhone: 555-1234\n"
              "LOCATION:12 Main St\\, Springfield\\; Ohio\n"
              "CATEGORIES:Annual\n"
              "X-KNOT-NAME:John\n"
              "X-KNOT-PHONE:555-1234\n"
              "SUMMARY:Mother's Day\n"
              "CATEGORIES:Holiday\n");
    // One VTIMEZONE, under the zone's own name, before the first event that refers to it (the
    // export is written as the rows are read).
    const std::string frame = LinesOf(text, {"BEGIN", "TZID", "DTSTART"});
    // An rfind from position 0 that returns 0 means "starts with". John's all-day event comes
    // first and needs no zone, so the VTIMEZONE follows it.
    EXPECT_EQ(frame.rfind("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:19860508\nBEGIN:VTIMEZONE\nTZID:Europe/Berlin\n", 0),
              0u) << frame;
    EXPECT_EQ(frame.find("DTSTART;TZID=Europe/Berlin"), frame.find("DTSTART;TZID="));
    // A missing VTIMEZONE would fail here as well, because npos is the largest value of its type.
    EXPECT_LT(frame.find("BEGIN:VTIMEZONE"), frame.find("DTSTART;TZID=")) << frame;
    // Starting one character after the first hit makes this a search for a second VTIMEZONE.
    EXPECT_EQ(frame.find("BEGIN:VTIMEZONE", frame.find("BEGIN:VTIMEZONE") + 1), std::string::npos) << frame;

    // The same rows give the same UIDs in every export; the second John gets its own.
    const std::string uids = LinesOf(text, {"UID"});
    // This export uses another zone, so the UIDs must not depend on the zone either.
    EXPECT_EQ(LinesOf(Unfolded(ExportCalendar(withNotes, true, "UTC").calendar), {"UID"}), uids);
    const std::size_t first = uids.find('\n');
    // The 4 skips "UID:", which leaves the bare UID of the first event.
    const std::string johnUid = uids.substr(4, first - 4);
    // The number goes before the @: a UID of the form a@knot gets the twin a-2@knot.
    EXPECT_NE(uids.find(johnUid.substr(0, johnUid.find('@')) + "-2@knot"), std::string::npos) << uids;
    EXPECT_NE(uids.find("@holiday.knot"), std::string::npos) << uids;
    // Without holidays, and without a timed event in the zone, there is no VTIMEZONE.
    withNotes.events.erase(withNotes.events.begin() + 1);
    // The erased row was the dentist, the one timed event. Both Johns stay, so the calendar has
    // events but nothing that refers to a zone.
    const std::string plain = ExportCalendar(withNotes, false, "Europe/Berlin").calendar;
    EXPECT_EQ(plain.find("VTIMEZONE"), std::string::npos);
    EXPECT_EQ(plain.find("Mother"), std::string::npos);
}

}  // namespace
