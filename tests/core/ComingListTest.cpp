// Tests of the coming-events list builder over in-memory rows: occurrence rules, layout, order,
// limits, marking, missed appointments and the calendar day map.
#include "ComingListTestSupport.h"

#include "core/CalendarDayMap.h"

#include <vector>

using namespace knot;
using namespace knottest;

namespace {

// Builds the coming list from in-memory rows for a chosen day and compares the result with lines
// worked out by hand. A test sets the day and the settings, fills a MemoryEventRows and calls
// BuildComingList, then reads the returned list, rendered to text or item by item. The builder
// also leaves results outside its return value: the counts, the calendar day map and the missed
// appointments, which later builds in the same test can still see. That is why many loops call
// ResetComingListState before they set up the next case, and why the day and settings must be in
// place before the build.
struct LayoutCase {
    const char* name;
    Day today;
    // Empty when the viewed day is today itself.
    std::optional<MonthDay> viewed;
    int daysAhead;
    std::vector<EventRecord> events;
    std::vector<EventRecord> holidays;
    // The rendered lines, followed by one summary line with the selection, the counts and the
    // weekday.
    const char* expected;
};

// In the summaries, selection is the index of the first event line: 1 below a TODAY heading, 3
// when the nothing-today line, a blank line and the coming heading precede it, -1 without events.
// The weekday counts from 1 for Sunday, so Friday 8 May 2026 gives 6, whereas a weekly row's DAY
// counts from 0, so Friday is 5 there.
TEST_F(ComingListTest, ListsEachKindOnItsDates) {
    // The look-ahead includes its last day and runs on over the year end: 20 December plus 21 days
    // reaches 10 January, which takes in 3 January but not 19 December. The fourth Thursday of
    // November 2026 follows from the Thursdays 5, 12, 19 and 26. Rows with month 13 or day 0 must
    // simply yield no line.
    const std::vector<LayoutCase> cases = {
        {"empty tables", {2026, 5, 8}, {}, 21, {}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Nothing Coming In The Next 21 Days... ***\n"
         "selection=-1 today=0 events=0 hasEvents=0 weekday=6"},
        {"monthly on day 31 only in 31-day months", {2026, 3, 1}, {}, 184,
         {Event("", "Rent", Monthly, 0, 31)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 184 days... ***\n"
         "03/31  Rent\n05/31  Rent\n07/31  Rent\n08/31  Rent\n"
         "selection=3 today=0 events=4 hasEvents=0 weekday=1"},
        {"bi-monthly on the 1st and 15th whatever its date", {2026, 5, 8}, {}, 31,
         {Event("", "Water Plants", BiMonthly, 7, 9)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 31 days... ***\n"
         "05/15  Water Plants\n06/01  Water Plants\n"
         "selection=3 today=0 events=2 hasEvents=0 weekday=6"},
        {"weekly with DAY 7 is never listed", {2026, 5, 8}, {}, 21,
         {Event("", "Trash Day", Weekly, 0, 7)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Nothing Coming In The Next 21 Days... ***\n"
         "selection=-1 today=0 events=0 hasEvents=0 weekday=6"},
        {"weekly on the viewed weekday", {2026, 5, 8}, {}, 21,
         {Event("", "Trash Day", Weekly, 0, 5)}, {},
         "***   TODAY   ***\n05/08  Trash Day\n\n***   Coming In The Next 21 days... ***\n"
         "05/15  Trash Day\n05/22  Trash Day\n05/29  Trash Day\n"
         "selection=1 today=1 events=4 hasEvents=1 weekday=6"},
        {"28 December before 3 January across the year end", {2026, 12, 20}, {}, 21,
         {Event("", "New Year Party", Annual, 1, 3), Event("", "Dinner", Annual, 12, 28),
          Event("", "Too Late", Annual, 12, 19)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 21 days... ***\n"
         "12/28  Dinner\n01/03  New Year Party\n"
         "selection=3 today=0 events=2 hasEvents=0 weekday=1"},
        {"days ahead 0 lists nothing coming", {2026, 5, 8}, {}, 0,
         {Event("", "Dinner", Annual, 5, 9), Event("", "Trash Day", Weekly, 0, 6)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Nothing Coming In The Next 0 Days... ***\n"
         "selection=-1 today=0 events=0 hasEvents=0 weekday=6"},
        {"appointments only in their own year", {2026, 5, 8}, {}, 21,
         {Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 10, 2026, 14, 5),
          Event("Dr. Lee", "Old Appointment", Appointment, 5, 11, 2025, 9, 0),
          Event("Ann", "Next Year Appointment", Appointment, 5, 12, 2027, 9, 0)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 21 days... ***\n"
         "05/10 02:05pm  Dr. Lee Dentist Appointment\n"
         "selection=3 today=0 events=1 hasEvents=0 weekday=6"},
        {"fourth Thursday from the holiday table", {2026, 11, 1}, {}, 30, {},
         {Event("", "Thanksgiving", NthDayOfMonth, 11, 4, 0, 4)},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 30 days... ***\n"
         "11/26  Thanksgiving [H]\n"
         "selection=3 today=0 events=1 hasEvents=0 weekday=1"},
        {"today's lines in row order, events before holidays", {2026, 5, 8}, {}, 21,
         {Event("John", "Birthday", Annual, 5, 8, 1986), Event("", "Pay Rent", Monthly, 0, 8)},
         {Event("", "Holiday Of The Day", Annual, 5, 8)},
         "***   TODAY   ***\n05/08  John's 40th Birthday\n05/08  Pay Rent\n05/08  Holiday Of The Day [H]\n"
         "\n***   Nothing Coming In The Next 21 Days... ***\n"
         "selection=1 today=3 events=3 hasEvents=1 weekday=6"},
        {"another day viewed", {2026, 5, 8}, MonthDay{12, 24}, 7,
         {Event("", "Christmas", Annual, 12, 25), Event("", "Today Only", Annual, 5, 8)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 7 days... ***\n"
         "12/25  Christmas\n"
         "selection=3 today=0 events=1 hasEvents=0 weekday=5"},
        {"29 February waits for a leap year", {2027, 2, 1}, {}, 60,
         {Event("", "Leap Day", Annual, 2, 29), Event("", "Bad Month", Annual, 13, 1),
          Event("", "Day 0", Annual, 2, 0)}, {},
         "***   Nothing To Remember Today!   ***\n\n***   Nothing Coming In The Next 60 Days... ***\n"
         "selection=-1 today=0 events=0 hasEvents=0 weekday=2"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Results of the previous case would otherwise still be there when this one is built.
        ResetComingListState();
        SetToday(c.today, c.viewed);
        SetSetting("DaysAhead", std::to_string(c.daysAhead));
        MemoryEventRows rows;
        rows.events = c.events;
        rows.holidays = c.holidays;
        const BuildResult result = BuildComingList(rows);
        EXPECT_EQ(Render(result, rows), c.expected);
    }
}

// A line of a row with a full date of its own leaves month and day at 0, and LineDate takes them
// from the row. A monthly row has month 0, so its line has to carry the date of the occurrence.
// The year is filled in on both kinds.
TEST_F(ComingListTest, GeneratedLinesCarryTheirDateOwnDatesDoNot) {
    SetToday({2026, 5, 8});
    MemoryEventRows rows;
    rows.events = {Event("", "Anniversary", Annual, 5, 8), Event("", "Pay Rent", Monthly, 0, 8),
                   Event("", "Dinner", Annual, 5, 9), Event("", "Pay Rent", Monthly, 0, 9)};
    const BuildResult result = BuildComingList(rows);
    // Today's heading, two events, the blank line, the coming heading and two more events make
    // seven.
    ASSERT_EQ(knot::LineCount(result.list), 7);
    EXPECT_EQ(result.list[1], (ListItem{0, 0, 0, 0, false, 2026}));
    // Row 1 is the monthly rent on day 8, so its line names 8 May itself.
    EXPECT_EQ(result.list[2], (ListItem{1, 5, 8, 0, false, 2026}));
    EXPECT_EQ(result.list[3], (ListItem{BlankSeparator, 0, 0, 0, true}));
    EXPECT_EQ(result.list[4], (ListItem{ComingHeading, 0, 0, 0, true}));
    EXPECT_EQ(result.list[5], (ListItem{2, 0, 0, 0, false, 2026}));
    EXPECT_EQ(result.list[6], (ListItem{3, 5, 9, 0, false, 2026}));
    // The item just past the last counted line holds the end mark, which is not part of the count.
    EXPECT_EQ(result.list[7].code, EndOfList);
}

// Row indexes of a large table run through the numbers of the heading codes: the rows at
// 3001..3007 are events all the same, listed, counted and read as such.
TEST_F(ComingListTest, RowsNumberedLikeHeadingsAreEventLines) {
    SetToday({2026, 5, 8});
    MemoryEventRows rows;
    // The filler rows fall on 2 January, well outside the look-ahead from 8 May, so just the nine
    // rows set below are listed.
    rows.events.assign(3010, Event("", "Old", Annual, 1, 2));
    for (int i = 3000; i <= 3008; ++i) rows.events[i] = Event("Row", std::to_string(i), Annual, 5, 8);
    const BuildResult result = BuildComingList(rows);
    // One heading, nine events, the blank line and the closing line about nothing coming.
    ASSERT_EQ(knot::LineCount(result.list), 12);
    EXPECT_TRUE(result.list[0].heading);
    std::string codes;
    for (int i = 1; i <= 9; ++i) {
        // The code alone cannot tell a row from a heading here, so the answer has to come from the
        // item's heading flag.
        EXPECT_TRUE(IsEventLine(result.list[i])) << i;
        codes += std::to_string(result.list[i].code) + " ";
    }
    EXPECT_EQ(codes, "3000 3001 3002 3003 3004 3005 3006 3007 3008 ");
    EXPECT_FALSE(IsEventLine(result.list[10]));  // the blank line, code 3005 as row 3006 above
    EXPECT_FALSE(IsEventLine(result.list[11]));
    EXPECT_EQ(EventLineCount(), 9);
}

// Building the list has a side effect on the table: an appointment of today is changed to
// MarkedAppointment and written back once. Viewing 7 May while today is 8 May lists the same
// appointment among the coming lines and must leave its row alone.
TEST_F(ComingListTest, MarksTodaysAppointmentsOnlyWhenTodayIsViewed) {
    struct Case {
        const char* name;
        std::optional<MonthDay> viewed;
        double expectedType;
        // Counts write-backs to the table, so a needless second write of the same value fails too.
        int expectedWrites;
        const char* expectedLines;
    };
    const std::vector<Case> cases = {
        {"today viewed", std::nullopt, MarkedAppointment, 1,
         "***   TODAY   ***\n05/08 09:30am  Dentist Appointment\n\n"
         "***   Nothing Coming In The Next 21 Days... ***\n"
         "selection=1 today=1 events=1 hasEvents=1 weekday=6"},
        {"the day before viewed", MonthDay{5, 7}, Appointment, 0,
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 21 days... ***\n"
         "05/08 09:30am  Dentist Appointment\n"
         "selection=3 today=0 events=1 hasEvents=0 weekday=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetToday({2026, 5, 8}, c.viewed);
        MemoryEventRows rows;
        rows.events = {Event("", "Dentist Appointment", Appointment, 5, 8, 2026, 9, 30)};
        const BuildResult result = BuildComingList(rows);
        EXPECT_EQ(Render(result, rows), c.expectedLines);
        EXPECT_EQ(rows.events[0].TYPE, c.expectedType);
        EXPECT_EQ(rows.writes, c.expectedWrites);
    }
    // A marked appointment is listed like an appointment and not written again.
    SetToday({2026, 5, 8});
    MemoryEventRows rows;
    rows.events = {Event("", "Dentist Appointment", MarkedAppointment, 5, 8, 2026, 9, 30)};
    // The today heading, the appointment, the blank line and the nothing-coming line: the mark
    // does not hide the appointment.
    EXPECT_EQ(knot::LineCount(BuildComingList(rows).list), 4);
    EXPECT_EQ(rows.writes, 0);
}

TEST_F(ComingListTest, ArchiveAndHolidayListsShowOneLineAndKeepTheRecordedValues) {
    SetToday({2026, 5, 8});
    MemoryEventRows events;
    events.events = {Event("", "Birthday", Annual, 5, 8), Event("", "Dinner", Annual, 5, 9)};
    // This ordinary build records one event today, two event lines and a mark on 9 May, the values
    // the loop below looks for afterwards.
    BuildComingList(events);
    ASSERT_EQ(CalendarDayMapState(5, 9, 2026), 1);

    struct Case {
        const char* listName;
        ListMode mode;
        int code;
    };
    const std::vector<Case> cases = {{"KNOTARCH", ListMode::Archive, ViewingArchiveLine},
                                     {"OLDKNOTARCH2", ListMode::Archive, ViewingArchiveLine},
                                     {"HOLIDAY", ListMode::HolidayList, ViewingHolidaysLine},
                                     {"holiday", ListMode::HolidayList, ViewingHolidaysLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listName);
        // The rows are the same in each case, so the list's name is all that can change the mode.
        MemoryEventRows rows = events;
        rows.listName = c.listName;
        const BuildResult result = BuildComingList(rows);
        EXPECT_EQ(result.mode, c.mode);
        EXPECT_EQ(knot::LineCount(result.list), 1);
        EXPECT_EQ(result.list[0].code, c.code);
        EXPECT_EQ(result.list[1].code, EndOfList);
        EXPECT_EQ(result.selection, -1);
        // Both counts are still those of the ordinary build, as a one-line list does not replace
        // them.
        EXPECT_EQ(TodayCount(), 1);
        EXPECT_EQ(EventLineCount(), 2);
        // Unlike the counts, the day map is cleared: 9 May was 1 before the loop and is now 0, a
        // day in reach without events.
        EXPECT_EQ(CalendarDayMapState(5, 9, 2026), 0);
    }
    // A user's list whose name merely contains the word shows its events.
    MemoryEventRows mine = events;
    mine.listName = "MyHolidays";
    const BuildResult result = BuildComingList(mine);
    EXPECT_EQ(result.mode, ListMode::Events);
    // Today's heading, Birthday, the blank line, the coming heading and Dinner.
    EXPECT_EQ(knot::LineCount(result.list), 5);
    EXPECT_EQ(EventLineCount(), 2);
}

// count Annual rows on the days after 1 January, one day after the other (repeating after a year).
std::vector<EventRecord> DistinctDays(int count) {
    std::vector<EventRecord> rows;
    int month = 1, day = 1;
    for (int i = 0; i < count; ++i) {
        // Stepping before adding makes row 0 fall on 2 January.
        AddDays(month, day, 1);
        // 1 January is the viewed day of the test that uses these rows. A row on it would get a
        // today's line and upset the expected counts, so it is stepped over when the dates come
        // round again.
        if (month == 1 && day == 1) AddDays(month, day, 1);
        rows.push_back(Event("Row " + std::to_string(i), "Dinner", Annual, month, day));
    }
    return rows;
}

// The list has room for 1000 lines. Without events today, the nothing-today line, the blank line
// and the coming heading take three, which leaves 997. With many events today the limit shifts:
// one heading plus 999 events also makes 1000. A lost occurrence must be reported, a heading or
// blank line that finds no room must not.
TEST_F(ComingListTest, HoldsAtMost997EventsAndReportsEveryLostOccurrence) {
    struct Case {
        const char* name;
        int annualRows;
        int weeklyRows;
        bool todayWeekly;
        int todayRows;  // Annual rows on the viewed day, 1 January
        int expectedLines;
        int expectedEvents;
        bool expectedLost;
    };
    // In the series case, 996 annual lines leave one place, which the first Tuesday takes, and the
    // next Tuesday is lost. With today's weekly line, the two headings, the blank line and that
    // line take four places, so 996 coming lines remain and the total is again 997 events.
    const std::vector<Case> cases = {
        {"997 occurrences fill the list", 997, 0, false, 0, 1000, 997, false},
        {"998 occurrences lose one", 998, 0, false, 0, 1000, 997, true},
        {"996 plus a weekly event overflows inside its series", 996, 1, false, 0, 1000, 997, true},
        // With the coming part full, a weekly event on the viewed day still gets its today's line.
        {"a full coming part keeps today's weekly line", 997, 0, true, 0, 1000, 997, true},
        // Today's lines may push the blank line and the coming heading out; no event is lost.
        {"999 today's events fill the list", 0, 0, false, 999, 1000, 999, false},
        {"998 today's events and the blank line fill the list", 0, 0, false, 998, 1000, 998, false},
        {"998 today's events leave no room for a coming one", 1, 0, false, 998, 1000, 998, true},
        {"1000 today's events lose one", 0, 0, false, 1000, 1000, 999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetToday({2026, 1, 1});
        // A year's look-ahead would list today's events once more, on 1 January 2027.
        SetSetting("DaysAhead", c.todayRows > 0 ? "364" : "365");
        MemoryEventRows rows;
        rows.events = DistinctDays(c.annualRows);
        for (int i = 0; i < c.todayRows; ++i) rows.events.push_back(Event("", "Party", Annual, 1, 1));
        // DAY 2 is Tuesday, so this row adds nothing to the viewed Thursday and all its
        // occurrences are coming ones.
        for (int i = 0; i < c.weeklyRows; ++i) rows.events.push_back(Event("", "Trash Day", Weekly, 0, 2));
        if (c.todayWeekly) rows.events.push_back(Event("", "Trash Day", Weekly, 0, 4));  // 1 January 2026: Thursday
        const BuildResult result = BuildComingList(rows);
        EXPECT_EQ(knot::LineCount(result.list), c.expectedLines);
        EXPECT_EQ(EventLineCount(), c.expectedEvents);
        EXPECT_EQ(result.occurrencesLost, c.expectedLost);
        if (c.todayWeekly) {
            EXPECT_EQ(result.list[0].code, TodayHeading);
            // The weekly row was added after 997 annual rows, so its index is 997. Its line
            // carries 1 January because a weekly row has no date of its own.
            EXPECT_EQ(result.list[1], (ListItem{997, 1, 1, 0, false, 2026}));
        }
    }
    // The warning names the look-ahead it was given.
    EXPECT_NE(TooManyEventsText(365).find("upcoming 365 days"), std::string::npos);
}

// Fills the list to its limit with rows in nearly reverse order, so the sort has to move lines
// over the whole length and over the year end.
TEST_F(ComingListTest, SortsEveryComingLineIntoDateOrder) {
    SetToday({2026, 5, 31});
    SetSetting("DaysAhead", "365");
    MemoryEventRows rows;
    // 997 lines found in falling date order from 30 May back round the year, three rows on each
    // date, and among them Memorial Days: this year's (25 May) has passed, next year's falls
    // on 31 May 2027, the last day of the look-ahead.
    int month = 5, day = 30;
    for (int i = 0; i < 997; ++i) {
        // Ten rows, at 50, 150 and so on to 950, belong on the last day but are found in the
        // middle of the others.
        if (i % 100 == 50) {
            rows.events.push_back(Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5));  // 31 May 2027
        } else {
            rows.events.push_back(Event("", "Dinner", Annual, month, day));
        }
        // Goes back a day after three rows. The 997 rows cover 333 dates, from 30 May back to 2
        // July, so each annual row falls once into the look-ahead and stays clear of 31 May.
        if (i % 3 == 2) {
            day -= 1;
            if (day == 0) {
                month = month == 1 ? 12 : month - 1;
                // The length for 2026 gives February 28 days. A row on 29 February would have no
                // occurrence before 31 May 2027, and the full count below would not be reached.
                day = MonthLength(month, 2026);
            }
        }
    }
    const BuildResult result = BuildComingList(rows);
    ASSERT_EQ(knot::LineCount(result.list), 1000);
    EXPECT_FALSE(result.occurrencesLost);
    std::string outOfOrder;
    long previous = 0;
    // The first three lines are the nothing-today line, the blank line and the coming heading,
    // which have no date.
    for (int line = 3; line < 1000; ++line) {
        const OccurrenceDate date = LineDate(rows.events[result.list[line].code], result.list[line]);
        // Putting the year first keeps the order over the year end: 31 December 2026 becomes
        // 20261231, less than 20270101.
        const long order = date.year * 10000L + date.month * 100L + date.day;
        // Equal dates are allowed, since up to three rows share one.
        if (order < previous) outOfOrder += " " + std::to_string(line);
        previous = order;
    }
    EXPECT_EQ(outOfOrder, "") << "lines out of date order";
    EXPECT_EQ(LineDate(rows.events[result.list[999].code], result.list[999]), (OccurrenceDate{5, 31, 2027}));

    // Lines of one date keep the order the exchange procedure leaves: the first position takes
    // the earlier date found after two equal ones, which moves the first of them behind the second.
    ResetComingListState();
    MemoryEventRows ties;
    ties.events = {Event("A", "Dinner", Annual, 5, 10), Event("B", "Dinner", Annual, 5, 10),
                   Event("C", "Dinner", Annual, 5, 9)};
    const BuildResult tied = BuildComingList(ties);
    ASSERT_EQ(knot::LineCount(tied.list), 6);
    // The rows go in as 0, 1, 2. The first position exchanges A for C, whose date is earlier, and
    // 2, 1, 0 remains.
    EXPECT_EQ(std::to_string(tied.list[3].code) + std::to_string(tied.list[4].code) + std::to_string(tied.list[5].code),
              "210");
}

// An unmarked appointment counts as missed when its full date, year included, lies after the last
// run and before today. Both ends are left out: with a last run on 5 May and today 8 May, 6 and 7
// May count, while an appointment on 5 May does not.
TEST_F(ComingListTest, CollectsMissedAppointmentsOncePerRunWhileTodayIsViewed) {
    struct Case {
        const char* name;
        Day today;
        // All zeros stand for a program that has not run before.
        Day lastRun;
        int daysAhead;
        std::vector<EventRecord> events;
        std::vector<std::string> expected;
    };
    // With today 2 January 2027 and a last run on 30 December 2026, the span is 31 December and 1
    // January, so comparing month and day alone would not do. Appointments on the same day of
    // another year are there to catch exactly that.
    const std::vector<Case> cases = {
        {"yesterday's appointment; the same day of an earlier year was before the last run", {2026, 5, 8},
         {2026, 5, 5}, 21,
         {Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 7, 2026, 14, 5),
          Event("", "Long Ago", Appointment, 5, 7, 1999, 9, 0),
          Event("", "Before Last Run", Appointment, 5, 5, 2026, 9, 0),
          Event("", "Marked", MarkedAppointment, 5, 6, 2026, 9, 0),
          Event("", "Today", Appointment, 5, 8, 2025, 9, 0)},
         {"05/07 02:05pm  Dr. Lee Dentist Appointment"}},
        {"no last run: everything earlier this year", {2026, 5, 8}, {0, 0, 0}, 21,
         {Event("", "January", Appointment, 1, 10, 2026, 9, 0),
          Event("", "December", Appointment, 12, 10, 2025, 9, 0)},
         {"01/10 09:00am  January"}},
        {"last run in the old year", {2027, 1, 2}, {2026, 12, 30}, 21,
         {Event("", "New Year's Eve", Appointment, 12, 31, 2026, 22, 0),
          Event("", "Before Last Run", Appointment, 12, 29, 2026, 9, 0),
          Event("", "New Year", Appointment, 1, 1, 2027, 9, 0)},
         {"12/31 10:00pm  New Year's Eve", "01/01 09:00am  New Year"}},
        // After a last run in the old year, a late-December date of the old year was missed; the
        // same date of an appointment of this year is still to come.
        {"this year's appointment is not last year's missed one", {2027, 1, 2}, {2026, 12, 20}, 21,
         {Event("", "Old Year", Appointment, 12, 28, 2026, 9, 0),
          Event("", "This Year", Appointment, 12, 28, 2027, 9, 0)},
         {"12/28 09:00am  Old Year"}},
        // Seen as next year's date, this year's missed appointment lies in a long look-ahead; the
        // one of next year on such a day is listed, not missed.
        {"a look-ahead of a year", {2026, 5, 8}, {2026, 5, 5}, 365,
         {Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 7, 2026, 14, 5),
          Event("", "Next Year's Checkup", Appointment, 5, 6, 2027, 9, 0)},
         {"05/07 02:05pm  Dr. Lee Dentist Appointment"}},
        {"an appointment of a later year on a missed day is still to come", {2026, 5, 8}, {2026, 5, 5}, 21,
         {Event("", "Next Year", Appointment, 5, 7, 2027, 9, 0),
          Event("", "In Two Years", Appointment, 5, 6, 2028, 9, 0),
          Event("", "This Year", Appointment, 5, 6, 2026, 9, 0)},
         {"05/06 09:00am  This Year"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetToday(c.today);
        // The last run is kept as three separate settings, and the build reads them together with
        // today's date.
        SetSetting("LstMo", std::to_string(c.lastRun.month));
        SetSetting("LstDa", std::to_string(c.lastRun.day));
        SetSetting("LstYe", std::to_string(c.lastRun.year));
        SetSetting("DaysAhead", std::to_string(c.daysAhead));
        MemoryEventRows rows;
        rows.events = c.events;
        BuildComingList(rows);
        BuildComingList(rows);  // a second build before the offer replaces, never repeats
        std::vector<std::string> texts;
        for (const MissedAppointment& missed : MissedAppointments()) texts.push_back(missed.text);
        // The comparison covers the order as well as the texts, so 31 December must come before 1
        // January.
        EXPECT_EQ(texts, c.expected);
    }

    // Once offered, later builds collect nothing; nor does a build of another day.
    ResetComingListState();
    SetSetting("DaysAhead", "21");
    SetSetting("LstMo", "5");
    SetSetting("LstDa", "5");
    SetSetting("LstYe", "2026");
    // Today is still 8 May, but 20 May is being viewed, so the appointment of 7 May must not be
    // collected.
    SetToday({2026, 5, 8}, MonthDay{5, 20});
    MemoryEventRows rows;
    rows.events = {Event("", "Dentist Appointment", Appointment, 5, 7, 2026, 9, 0)};
    BuildComingList(rows);
    EXPECT_TRUE(MissedAppointments().empty());
    SetToday({2026, 5, 8});
    // With the offered flag set, a build leaves the collection empty even though today is viewed
    // again.
    SetMissedOffered(true);
    BuildComingList(rows);
    EXPECT_TRUE(MissedAppointments().empty());
    // Clearing the flag makes the same row count as missed, which proves that the two empty
    // results above came from the viewed day and the flag, not from the row.
    SetMissedOffered(false);
    BuildComingList(rows);
    ASSERT_EQ(MissedAppointments().size(), 1u);
    EXPECT_EQ(MissedAppointments()[0].month, 5);
    EXPECT_EQ(MissedAppointments()[0].day, 7);
}

// A state of 1 means a listed event, 0 a day in reach without one, and -1 a date the map does not
// hold or that does not exist. From 20 December 2026, 30 days reach 19 January 2027.
TEST_F(ComingListTest, CalendarDayMapHoldsTheListedDays) {
    SetToday({2026, 12, 20});
    SetSetting("DaysAhead", "30");
    MemoryEventRows rows;
    rows.events = {Event("", "Birthday", Annual, 12, 20), Event("", "Dinner", Annual, 12, 28),
                   Event("", "Party", Annual, 1, 3), Event("", "Far Away", Annual, 3, 1)};
    BuildComingList(rows);
    struct Case {
        int month, day, year, expected;
    };
    // The year matters as much as the day: 3 January is held for 2027, not 2026, and 28 December
    // for 2026, not 2027. Month 13 and 30 February must give -1 rather than the state of some
    // neighbouring day.
    const std::vector<Case> cases = {
        {12, 20, 2026, 1},   // the viewed day with events
        {12, 28, 2026, 1},  {12, 27, 2026, 0},
        {1, 3, 2027, 1},     // next year's half
        {1, 3, 2026, -1},    // not the occurrence year of 3 January
        {3, 1, 2027, 0},     // beyond the look-ahead
        {12, 20, 2027, 0},   // the same day a year on is in reach
        {12, 28, 2027, -1}, {13, 1, 2026, -1}, {2, 30, 2027, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year));
        EXPECT_EQ(CalendarDayMapState(c.month, c.day, c.year), c.expected);
    }
    const auto& map = CalendarDayMap();
    // Month and day both count from 0 in the index: December is 11, and the 28th is 27 places on.
    EXPECT_EQ(map[CalendarMonthStart[11] + 27], 1);       // 28 December, current year
    // January's 31 days of the current year come first, so 3 January of the next year lies 31 + 2
    // places after the month's start.
    EXPECT_EQ(map[CalendarMonthStart[0] + 31 + 2], 1);    // 3 January, next year
}

// Case is ignored for both words, but they match differently: HOLIDAY has to be the whole name,
// while KNOTARCH may stand anywhere in it. So "OLDHOLIDAY" is an ordinary list and "OLDKNOTARCH2"
// an archive; the shorter "KNOTAR" and an empty name are ordinary lists too.
TEST(ListModeOf, TheHolidayListByItsOwnNameTheArchiveByKnotarch) {
    const struct {
        const char* name;
        ListMode mode;
    } cases[] = {
        {"HOLIDAY", ListMode::HolidayList},  {"holiday", ListMode::HolidayList},
        {"Holiday", ListMode::HolidayList},  {"MyHolidays", ListMode::Events},
        {"HOLIDAYS", ListMode::Events},      {"OLDHOLIDAY", ListMode::Events},
        {"KNOTARCH", ListMode::Archive},     {"knotarch", ListMode::Archive},
        {"KNOTARCH2", ListMode::Archive},    {"OLDKNOTARCH2", ListMode::Archive},
        {"MYLIST", ListMode::Events},        {"KNOTAN", ListMode::Events},
        {"", ListMode::Events},              {"KNOTAR", ListMode::Events},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as ints, so a failure prints two plain numbers.
        EXPECT_EQ(static_cast<int>(ListModeOf(c.name)), static_cast<int>(c.mode));
    }
}

}  // namespace
