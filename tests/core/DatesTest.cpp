// Tests of the date rules: month lengths, the two-year day count, the window, steps and texts.
#include "core/Dates.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace chr = std::chrono;
using knot::MonthDay;

// Prints the fields exactly as held, with no range check, so a date that a rule left alone shows
// up as it was given: month 0, day 5 becomes "00-05". The overloads below share the name, so test
// loops can compare texts whatever the date type.
std::string Text(MonthDay date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
    return text;
}

// "YYYY-MM-DD #dayNumber wd" with the weekday 1 = Sunday .. 7 = Saturday.
std::string Text(const knot::DateInfo& info) {
    // Five ints of at most 11 characters each, 7 fixed characters and the terminator make 63, so
    // even extreme values fit without being cut.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d #%d wd%d", info.year, info.month, info.day,
                  info.dayNumber, info.weekday);
    return text;
}

// Turns a state into its name so that a failed EXPECT_STREQ prints words instead of numbers. A
// value outside the three states falls through to "?".
const char* StateText(knot::WindowState state) {
    switch (state) {
        case knot::NotInWindow: return "NotInWindow";
        case knot::OnViewedDay: return "OnViewedDay";
        case knot::Coming: return "Coming";
    }
    return "?";
}

// Each test has its own KNOT.INI and a fixed clock, and starts with the state of a new process.
class DatesTest : public ::testing::Test {
protected:
    testsupport::ScopedProcessState state_;
    // Today is the given date (at 10:30); the viewed day is today.
    static void SetToday(int year, int month, int day) {
        // The clock has to be set first, because the viewed day is taken from it at the moment of
        // the next call and does not follow later clock changes.
        platform::SetClockForTesting(platform::LocalTime{year, month, day, 10, 30, 0});
        knot::SetViewedDayToToday();
    }
    // Today is some day of the year; the viewed day is the given one.
    static void View(int year, int month, int day) {
        // Only the year of this date matters to the rows, and 15 June exists in every year. It
        // must be in place before SetViewedDay, which fits the day to the clock's year: 29
        // February stays in 2024 but becomes 28 February in 2023.
        platform::SetClockForTesting(platform::LocalTime{year, 6, 15, 10, 30, 0});
        knot::SetViewedDay(month, day);
    }
    static void SetSetting(const char* key, const char* value) {
        // A failed ASSERT returns from this helper only. The calling test is marked as failed but
        // runs on with the setting unwritten.
        ASSERT_TRUE(platform::WriteProfileText(platform::KnotSection, key, value));
    }

    // Declared after state_, so it is built after it and destroyed before it.
    testsupport::ScopedConfigHome config_;
};

// Covers the 100 and 400 year exceptions in both directions, and months outside 1 to 12, which
// have length 0 instead of being moved to a neighbouring month.
TEST_F(DatesTest, MonthLengthsFollowTheGregorianRule) {
    struct Row { const char* name; int month, year, expected; };
    const Row rows[] = {
        {"February 1900 (a century)", 2, 1900, 28},
        {"February 2100 (a century)", 2, 2100, 28},
        {"February 2000 (divisible by 400)", 2, 2000, 29},
        {"February 2400 (divisible by 400)", 2, 2400, 29},
        {"February 2024", 2, 2024, 29},
        {"February 2023", 2, 2023, 28},
        {"February 2104", 2, 2104, 29},
        {"January", 1, 2023, 31},
        {"April", 4, 2023, 30},
        {"November", 11, 2023, 30},
        {"December", 12, 2023, 31},
        {"month 0 has no days", 0, 2023, 0},
        {"month 13 has no days", 13, 2023, 0},
        {"negative month has no days", -2, 2023, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knot::MonthLength(row.month, row.year), row.expected);
    }
    // Every year of the four-digit span agrees with the calendar library.
    for (int year = 1; year <= 9999; ++year) {
        const bool leap = std::chrono::year{year}.is_leap();
        // ASSERT stops at the first wrong year, so a broken leap rule gives one message and not
        // thousands.
        ASSERT_EQ(knot::FebruaryLength(year), leap ? 29 : 28) << year;
    }
}

// Day numbers run from 1 on 1 January of the current year through the end of the next year. A date
// of the next year gets the current year's length added: 1 March 2025 counted from 2024 is 366 +
// 60 = 426. Any later year is placed as if it were the next one, and any earlier year as if it
// were the current one.
TEST_F(DatesTest, DayNumberSpansTheCurrentAndTheNextYear) {
    struct Row { const char* name; int current, month, day, year, expected; };
    // The day is added to the days before its month without being checked against the month's
    // length, so 0 March 2023 is 59 + 0 = 59. The month is held to 1 to 12, so month 13 gives 334
    // + 5 = 339. The last row would overflow an int if the sum did not stop at INT_MAX.
    const Row rows[] = {
        {"1 January", 2024, 1, 1, 2024, 1},
        {"1 March of a leap year", 2024, 3, 1, 2024, 61},
        {"1 March of a common year", 2023, 3, 1, 2023, 60},
        {"31 December of a leap year", 2024, 12, 31, 2024, 366},
        {"1 January after a leap year", 2024, 1, 1, 2025, 367},
        {"1 January after a common year", 2023, 1, 1, 2024, 366},
        {"1 March of the next year, a common one", 2024, 3, 1, 2025, 366 + 60},
        {"1 March of the next year, a leap one", 2023, 3, 1, 2024, 365 + 61},
        {"a later year counts as the next year", 2024, 1, 1, 2030, 367},
        {"an earlier year counts as the current year", 2024, 3, 1, 2019, 61},
        {"day 40 runs on past the month", 2023, 1, 40, 2023, 40},
        {"day 0 is the day before the month", 2023, 3, 0, 2023, 59},
        {"month 0 counts as January", 2023, 0, 5, 2023, 5},
        {"month 13 counts as December", 2023, 13, 5, 2023, 339},
        {"a huge day saturates", 2023, 12, INT_MAX, 2024, INT_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The count starts in the clock's year, so each row needs its own clock. The month and day
        // chosen here have no effect on the expected numbers.
        SetToday(row.current, 6, 15);
        EXPECT_EQ(knot::DayNumber(row.month, row.day, row.year), row.expected);
    }
}

// Out-of-range days and months carry into neighbouring months and years, and results are held
// between 1 January of year 1 and 31 December 9999. This differs from SetViewedDay, which holds a
// bad day inside its month.
TEST_F(DatesTest, MakeDateInfoNormalisesOverflowAndOutOfRangeInput) {
    struct Row { const char* name; int month, day, year; const char* expected; };
    // The year in each text is the real one, but the day number still follows the two-year count
    // from 2024. So 18 May 2051 is 366 + 138 = 504, and 31 December 2023 is numbered 366, as that
    // date would be in 2024.
    const Row rows[] = {
        {"a plain date", 2, 29, 2024, "2024-02-29 #60 wd5"},
        {"30 February of a leap year", 2, 30, 2024, "2024-03-01 #61 wd6"},
        {"30 February of a common year", 2, 30, 2023, "2023-03-02 #62 wd5"},
        {"31 April", 4, 31, 2024, "2024-05-01 #122 wd4"},
        {"32 December runs into the next year", 12, 32, 2024, "2025-01-01 #367 wd4"},
        {"day 0 is the last day of the month before", 1, 0, 2024, "2023-12-31 #366 wd1"},
        {"month 0 is December of the year before", 0, 1, 2024, "2023-12-01 #336 wd6"},
        {"month 13 is January of the next year", 13, 1, 2024, "2025-01-01 #367 wd4"},
        {"day 10000", 1, 10000, 2024, "2051-05-18 #504 wd5"},
        {"a huge day is held at the last four-digit year", 1, INT_MAX, 2024, "9999-12-31 #731 wd6"},
        {"a huge negative day is held at the first year", 1, INT_MIN, 2024, "0001-01-01 #1 wd2"},
        {"a huge month", INT_MAX, 1, 2024, "9999-12-31 #731 wd6"},
        {"year 0 is taken as year 1", 1, 1, 0, "0001-01-01 #1 wd2"},
    };
    // One clock serves all rows, since the expected day numbers are all counted from 2024.
    SetToday(2024, 6, 15);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(knot::MakeDateInfo(row.month, row.day, row.year)), row.expected);
    }
}

TEST_F(DatesTest, WindowStatusAroundTheYearEndAndLeapDay) {
    struct Row { const char* name; int year, viewedMonth, viewedDay, month, day, daysAhead; knot::WindowState expected; };
    // The window includes its last day. 20 December 2024 is day 355, so 21 days ahead reach day
    // 376, which is 10 January (366 + 10); 11 January is day 377 and falls outside. A month and
    // day before the viewed day means the next year, which decides whether 29 February exists at
    // all.
    const Row rows[] = {
        {"5 January seen from 20 December", 2024, 12, 20, 1, 5, 21, knot::Coming},
        {"the last day of the window", 2024, 12, 20, 1, 10, 21, knot::Coming},
        {"the first day past the window", 2024, 12, 20, 1, 11, 21, knot::NotInWindow},
        {"19 December is a year away", 2024, 12, 20, 12, 19, 21, knot::NotInWindow},
        {"the viewed day itself", 2024, 12, 20, 12, 20, 21, knot::OnViewedDay},
        {"29 February when the next year is common", 2024, 3, 1, 2, 29, 365, knot::NotInWindow},
        {"29 February when the next year is leap", 2023, 3, 1, 2, 29, 365, knot::Coming},
        {"29 February of a leap year, 28 ahead", 2024, 2, 1, 2, 29, 28, knot::Coming},
        {"29 February of a leap year, 27 ahead", 2024, 2, 1, 2, 29, 27, knot::NotInWindow},
        {"31 April never counts", 2024, 4, 1, 4, 31, 365, knot::NotInWindow},
        {"31 June never counts", 2024, 6, 1, 6, 31, 365, knot::NotInWindow},
        {"month 0", 2024, 1, 1, 0, 5, 365, knot::NotInWindow},
        {"month 13", 2024, 1, 1, 13, 5, 365, knot::NotInWindow},
        {"day 0", 2024, 1, 1, 2, 0, 365, knot::NotInWindow},
        {"no look-ahead still finds the viewed day", 2024, 5, 5, 5, 5, 0, knot::OnViewedDay},
        {"no look-ahead finds nothing coming", 2024, 5, 5, 5, 6, 0, knot::NotInWindow},
        {"a negative look-ahead finds nothing coming", 2024, 5, 5, 5, 6, -5, knot::NotInWindow},
        {"a huge look-ahead does not overflow", 2024, 5, 5, 5, 6, INT_MAX, knot::Coming},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View(row.year, row.viewedMonth, row.viewedDay);
        // The viewed day is passed as a value here, while View has set the same day and year in
        // the process state. The two must describe one day, or the year chosen for the row's date
        // would not belong to the viewed day.
        const knot::DateInfo viewed = knot::MakeDateInfo(row.viewedMonth, row.viewedDay, row.year);
        EXPECT_STREQ(StateText(knot::WindowStatus(viewed, row.month, row.day, row.daysAhead)),
                     StateText(row.expected));
    }
}

// A date in a year of its own is placed by its real distance from the viewed day.
TEST_F(DatesTest, WindowStatusOfADateInItsOwnYear) {
    struct Row { const char* name; int month, day, year, daysAhead; knot::WindowState expected; };
    // With the year given, a past date is not moved on to its next occurrence: 25 May 2026 is six
    // days behind and stays out. 31 May 2027 is exactly 365 days away, so it is in at 365 and out
    // at 364. 1 January 2028 is 580 days away and must not be mistaken for a date of the next
    // year.
    const Row rows[] = {
        {"the viewed date a year on, 365 ahead", 5, 31, 2027, 365, knot::Coming},
        {"the viewed date a year on, 364 ahead", 5, 31, 2027, 364, knot::NotInWindow},
        {"a day past it", 6, 1, 2027, 365, knot::NotInWindow},
        {"the viewed day itself", 5, 31, 2026, 21, knot::OnViewedDay},
        {"earlier this year", 5, 25, 2026, 365, knot::NotInWindow},
        {"later this year", 6, 14, 2026, 21, knot::Coming},
        {"next year, inside the window", 5, 28, 2027, 365, knot::Coming},
        {"two years on", 1, 1, 2028, 365, knot::NotInWindow},
        {"last year", 12, 31, 2025, 365, knot::NotInWindow},
        {"29 February of a common year", 2, 29, 2027, 365, knot::NotInWindow},
    };
    View(2026, 5, 31);
    const knot::DateInfo viewed = knot::MakeDateInfo(5, 31, 2026);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fields of OccurrenceDate go in the order month, day, year.
        EXPECT_STREQ(StateText(knot::WindowStatus(viewed, knot::OccurrenceDate{row.month, row.day, row.year}, row.daysAhead)),
                     StateText(row.expected));
    }
}

TEST_F(DatesTest, AddDaysCrossesOneMonthOrTheYearEnd) {
    struct Row { const char* name; int year, viewedMonth, viewedDay, month, day, n; const char* expected; };
    // The date carries no year, so its February length comes from its next occurrence seen from
    // the viewed day. 22 February seen from 1 March 2024 lies in 2025, and 7 days lead to 1 March;
    // seen from 1 March 2023 it lies in 2024, and they lead to 29 February. Counts above 28 are
    // split: 60 days from 1 January 2023 go to 29 January, 26 February and, with the last 4, 2
    // March.
    const Row rows[] = {
        {"25 December by 14", 2024, 1, 1, 12, 25, 14, "01-08"},
        {"31 December by 1", 2024, 1, 1, 12, 31, 1, "01-01"},
        {"within a month", 2024, 1, 1, 3, 3, 7, "03-10"},
        {"into a leap day", 2024, 1, 1, 2, 22, 7, "02-29"},
        {"over February of a common year", 2023, 1, 1, 2, 22, 7, "03-01"},
        {"February of the next year, a common one", 2024, 3, 1, 2, 22, 7, "03-01"},
        {"February of the next year, a leap one", 2023, 3, 1, 2, 22, 7, "02-29"},
        {"end of a 30-day month", 2024, 1, 1, 4, 30, 1, "05-01"},
        {"the longest step", 2023, 1, 1, 1, 31, 28, "02-28"},
        {"more than 28 days are taken in steps", 2023, 1, 1, 1, 31, 29, "03-01"},
        {"sixty days", 2023, 1, 1, 1, 1, 60, "03-02"},
        {"zero days leave the date", 2024, 1, 1, 5, 5, 0, "05-05"},
        {"negative days leave the date", 2024, 1, 1, 5, 5, -3, "05-05"},
        {"month 0 is left alone", 2024, 1, 1, 0, 5, 7, "00-05"},
        {"month 13 is left alone", 2024, 1, 1, 13, 5, 7, "13-05"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View(row.year, row.viewedMonth, row.viewedDay);
        MonthDay date{row.month, row.day};
        // The month and day are changed in place, which is why each row works on a copy of its
        // date.
        knot::AddDays(date.month, date.day, row.n);
        EXPECT_EQ(Text(date), row.expected);
    }

    // A huge count ends (it is held at two years) with a real date.
    View(2024, 1, 1);
    MonthDay date{1, 1};
    knot::AddDays(date.month, date.day, INT_MAX);
    // Checks only the ranges of month and day, not which date is reached. The main point is that
    // the call returns: INT_MAX days in steps of 28 would take over 76 million rounds.
    EXPECT_TRUE(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31) << Text(date);
}

TEST_F(DatesTest, FirstWeekdayOnOrAfterTheViewedDay) {
    struct Row { const char* name; int year, viewedMonth, viewedDay, weekday; const char* expected; };
    // Weekdays here run from 0 = Sunday, unlike DateInfo, where Sunday is 1. From Saturday 28
    // December 2024, Wednesday is 4 days on: 28 + 4 = 32, which is 1 January. A weekday outside 0
    // to 6 returns the viewed day itself.
    const Row rows[] = {
        {"the viewed day has the weekday (Monday 1 January 2024)", 2024, 1, 1, 1, "01-01"},
        {"six steps ahead", 2024, 1, 1, 0, "01-07"},
        {"Saturday 28 December 2024 to Wednesday 1 January 2025", 2024, 12, 28, 3, "01-01"},
        {"to Friday 3 January 2025", 2024, 12, 28, 5, "01-03"},
        {"to Sunday 29 December 2024", 2024, 12, 28, 0, "12-29"},
        {"Saturday 30 December 2023 to Monday 1 January 2024", 2023, 12, 30, 1, "01-01"},
        {"Friday 31 December 2021 to Thursday 6 January 2022", 2021, 12, 31, 4, "01-06"},
        {"weekday 7 matches nothing", 2024, 3, 5, 7, "03-05"},
        {"weekday -1 matches nothing", 2024, 3, 5, -1, "03-05"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View(row.year, row.viewedMonth, row.viewedDay);
        EXPECT_EQ(Text(knot::FirstWeekdayOnOrAfter(row.weekday)), row.expected);
    }
}

TEST_F(DatesTest, FirstFortnightOnOrAfterTheViewedDay) {
    struct Row { const char* name; int year, viewedMonth, viewedDay, month, day; const char* expected; };
    // The anchor lies in the current year and the 14-day cycle runs both ways from it, so an
    // anchor still ahead can give an earlier day: 24 January seen from 2 January gives 10 January.
    // Anchored on 1 January 2024, the cycle reaches day 365 (30 December); seen from day 366, the
    // next is day 379, which is 13 January.
    const Row rows[] = {
        {"the anchor itself", 2024, 1, 2, 1, 10, "01-10"},
        {"a cycle day before the anchor", 2024, 1, 2, 1, 24, "01-10"},
        {"the anchor on the viewed day", 2024, 1, 2, 1, 2, "01-02"},
        {"the anchor just before the viewed day", 2024, 1, 2, 1, 1, "01-15"},
        {"late in a leap year", 2024, 12, 25, 1, 1, "12-30"},
        {"past the year end of a leap year", 2024, 12, 31, 1, 1, "01-13"},
        {"past the year end of a common year", 2023, 12, 31, 1, 2, "01-01"},
        {"the last day of a common year", 2023, 12, 31, 1, 1, "12-31"},
        {"an anchor at the year end, viewed at the start", 2024, 1, 1, 12, 31, "01-02"},
        {"a normalised anchor (30 February is 2 March)", 2023, 3, 1, 2, 30, "03-02"},
        {"over the leap day", 2024, 2, 20, 2, 1, "02-29"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View(row.year, row.viewedMonth, row.viewedDay);
        EXPECT_EQ(Text(knot::FirstFortnightOnOrAfter(row.month, row.day)), row.expected);
    }
}

TEST_F(DatesTest, SetViewedDayKeepsARealDateOfTheCurrentYear) {
    struct Row { const char* name; int year, month, day; const char* expected; };
    // The month is held to 1 to 12 first, then the day to that month's length in the current year.
    // So 31 April becomes 30 April here and does not run on to 1 May.
    const Row rows[] = {
        {"a plain day", 2024, 7, 4, "07-04"},
        {"29 February of a leap year", 2024, 2, 29, "02-29"},
        {"29 February of a common year", 2023, 2, 29, "02-28"},
        {"31 April", 2023, 4, 31, "04-30"},
        {"day 0", 2023, 4, 0, "04-01"},
        {"month 13", 2023, 13, 5, "12-05"},
        {"month -1", 2023, -1, 5, "01-05"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View(row.year, row.month, row.day);
        EXPECT_EQ(Text(knot::ViewedDay()), row.expected);
    }

    SetToday(2024, 3, 9);
    EXPECT_TRUE(knot::ViewedDayIsToday());
    knot::SetViewedDay(3, 10);
    EXPECT_FALSE(knot::ViewedDayIsToday());
    // Once set to today, the viewed day stays when the clock passes midnight.
    SetToday(2024, 3, 9);
    // Moves the clock alone, without setting the viewed day again, so that the two dates come
    // apart.
    platform::SetClockForTesting(platform::LocalTime{2024, 3, 10, 0, 1, 0});
    EXPECT_EQ(Text(knot::ViewedDay()), "03-09");
    EXPECT_FALSE(knot::ViewedDayIsToday());
}

TEST_F(DatesTest, DateTextsFollowDatetypAndDatesep) {
    struct Row { const char* name; const char* datetyp; const char* datesep; const char* expected; };
    // nullptr leaves the key out of KNOT.INI.
    const Row rows[] = {
        {"defaults", nullptr, nullptr, "03/09 03/09/2024 01/05/2025"},
        {"day first with a full stop", "2", ".", "09.03 09.03.2024 05.01.2025"},
        {"an empty separator is a space", nullptr, "", "03 09 03 09 2024 01 05 2025"},
        {"only the first character of Datesep", "1", "-x", "03-09 03-09-2024 01-05-2025"},
        {"only the first character of Datetyp", "21", "/", "09/03 09/03/2024 05/01/2025"},
        {"another Datetyp puts the month first", "x", "/", "03/09 03/09/2024 01/05/2025"},
        {"an empty Datetyp puts the month first", "", "/", "03/09 03/09/2024 01/05/2025"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh config home for each row, inside the fixture's own, keeps keys written by one
        // row from reaching the next; the null rows depend on their keys being absent.
        testsupport::ScopedConfigHome config;
        if (row.datetyp) SetSetting("Datetyp", row.datetyp);
        if (row.datesep) SetSetting("Datesep", row.datesep);
        platform::SetClockForTesting(platform::LocalTime{2024, 3, 9, 10, 30, 0});
        // The viewed day is set far from the clock's 9 March to tell the two apart. Today's text
        // must follow the clock, while 5 January lies before 20 December and so gets the year
        // 2025.
        knot::SetViewedDay(12, 20);
        EXPECT_EQ(knot::DateText(3, 9) + " " + knot::TodayDateText() + " " + knot::DateTextWithYear(1, 5),
                  row.expected);
    }

    // The settings are read at every call.
    View(2024, 12, 20);
    EXPECT_EQ(knot::DateTextWithYear(12, 20), "12/20/2024");
    SetSetting("Datesep", "-");
    EXPECT_EQ(knot::DateTextWithYear(12, 20), "12-20-2024");
    EXPECT_EQ(knot::DateSeparator(), '-');
}

TEST_F(DatesTest, WeekdayNamesAndIndexes) {
    struct NameRow { int index; const char* expected; };
    // An index outside 0 to 6 gives an empty name, not an error.
    const NameRow names[] = {{0, "Sunday"}, {3, "Wednesday"}, {6, "Saturday"}, {7, ""}, {-1, ""}};
    for (const NameRow& row : names) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(knot::WeekdayName(row.index), row.expected);
    }

    struct IndexRow { const char* name; int expected; };
    // Case is ignored but the whole name must match: no short forms, no extra letters and no
    // leading space. Text that does not match gives 0, which is also the index of Sunday, so a
    // caller cannot tell the two apart from the result.
    const IndexRow indexes[] = {
        {"tuesday", 2}, {"SATURDAY", 6}, {"Sunday", 0}, {"Tues", 0}, {"Tuesdays", 0}, {"", 0}, {" Monday", 0},
    };
    for (const IndexRow& row : indexes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knot::WeekdayIndex(row.name), row.expected);
    }

    struct OfRow { const char* name; int month, day; const char* expected; };
    // The weekday is that of the date's next occurrence from 20 December 2024, so 1 January is the
    // one in 2025. A day that does not exist in that year gives an empty name.
    const OfRow ofRows[] = {
        {"on the viewed day", 12, 20, "Friday"},
        {"in the next year", 1, 1, "Wednesday"},
        {"29 February of a common next year", 2, 29, ""},
        {"31 April", 4, 31, ""},
        {"day 0", 5, 0, ""},
        {"month 13", 13, 1, ""},
    };
    View(2024, 12, 20);
    for (const OfRow& row : ofRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knot::WeekdayNameOf(row.month, row.day), row.expected);
    }
    View(2023, 3, 1);
    EXPECT_EQ(knot::WeekdayNameOf(2, 29), "Thursday");  // 29 February 2024
}

TEST_F(DatesTest, TwoDigitsAndTimeText) {
    struct DigitsRow { int n; const char* expected; };
    // Numbers outside 0 to 99 give an empty string, which explains the gaps in some of the time
    // texts below.
    const DigitsRow digits[] = {{0, "00"}, {7, "07"}, {10, "10"}, {99, "99"}, {100, ""}, {-5, ""}};
    for (const DigitsRow& row : digits) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(knot::TwoDigits(row.n), row.expected);
    }

    struct TimeRow { int hour, minute; const char* expected; };
    // Hours above 12 lose 12, and 12 and up are pm. Midnight is written 00, not 12, while hour 24
    // becomes 12:30pm. Parts that do not fit two digits vanish: 112 - 12 = 100 leaves ":00pm", and
    // minute 120 leaves "09:am".
    const TimeRow times[] = {
        {0, 5, "00:05am"}, {9, 5, "09:05am"},  {11, 59, "11:59am"}, {12, 0, "12:00pm"}, {13, 30, "01:30pm"},
        {17, 45, "05:45pm"}, {24, 30, "12:30pm"}, {9, 120, "09:am"}, {112, 0, ":00pm"},
        {-3, 15, ":15am"},
    };
    for (const TimeRow& row : times) {
        SCOPED_TRACE(std::to_string(row.hour) + ":" + std::to_string(row.minute));
        EXPECT_EQ(knot::TimeText(row.hour, row.minute), row.expected);
    }
}

TEST_F(DatesTest, ParseTimeReadsTypedTimes) {
    struct Row { const char* input; const char* expected; };  // "text|hour|minute"
    // The text is trimmed and put in upper case, and numbers are taken as typed: "930" is hour
    // 930, not 9:30. Pm adds 12 to 8 but leaves 12 alone, and 12 am becomes 0. Numbers too large
    // for an int stop at INT_MAX, and pm must not push that value into overflow.
    const Row rows[] = {
        {"  7-45 pm ", "7-45 PM|19|45"},
        {"930", "930|930|0"},
        {"1:30 pm", "1:30 PM|13|30"},
        {"12:30 PM", "12:30 PM|12|30"},
        {"12:30 am", "12:30 AM|0|30"},
        {"1:30 p.m.", "1:30 P.M.|13|30"},
        {"9.30", "9.30|9|30"},
        {"9h30", "9H30|9|30"},
        {"9/5\r\n", "9/5|9|5"},
        {"10 15", "10 15|10|15"},
        {"8:5pm", "8:5PM|20|5"},
        {"", "|0|0"},
        {"   ", "|0|0"},
        {":30", ":30|0|0"},
        {"pm", "PM|12|0"},
        {"noon", "NOON|12|0"},
        {"midnight", "MIDNIGHT|0|0"},
        {"-3:15", "-3:15|-3|0"},
        {"99999999999 pm", "99999999999 PM|2147483647|0"},
        {"1:99999999999", "1:99999999999|1|2147483647"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        std::string text = row.input;
        int hour = -99;
        // No row expects -99, so an hour or minute that ParseTime fails to write shows up in the
        // comparison.
        int minute = -99;
        knot::ParseTime(text, hour, minute);
        EXPECT_EQ(text + "|" + std::to_string(hour) + "|" + std::to_string(minute), row.expected);
    }
}

TEST_F(DatesTest, EveryTimeTextReadsBackAsItsTime) {
    for (int hour = 0; hour <= 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const std::string text = knot::TimeText(hour, minute);
            const std::optional<knot::ClockTime> read = knot::ReadClockTime(text);
            // Must be an ASSERT, because the next line dereferences the optional, which is
            // undefined when it is empty.
            ASSERT_TRUE(read) << text;
            // Hour 24 is written like 12 pm, so it reads back as 12. It is the one hour in the
            // loop that does not return as itself.
            EXPECT_EQ(*read, (knot::ClockTime{hour == 24 ? 12 : hour, minute})) << text;
        }
    }
    // A reading fails when the hour contradicts its half of the day, since 0 with pm and 13 with
    // am are never written by TimeText. ParseTime has no such result and yields numbers for
    // whatever is typed.
    EXPECT_FALSE(knot::ReadClockTime("0:30pm"));
    EXPECT_FALSE(knot::ReadClockTime("13:00am"));
}

TEST_F(DatesTest, UpperAsciiTouchesOnlyLetters) {
    // Bytes above 127, whether single-byte accented letters or parts of a UTF-8 sequence, must
    // pass through unchanged; altering one byte of a sequence would break the character.
    std::string text = "abc xyz 09:am \xe4\xf6 \xc3\xa9";
    knot::UpperAscii(text);
    EXPECT_EQ(text, "ABC XYZ 09:AM \xe4\xf6 \xc3\xa9");
    // An array and not a pointer to a literal, since the text is changed in place.
    char buffer[] = "mixed Case";
    knot::UpperAscii(buffer);
    EXPECT_STREQ(buffer, "MIXED CASE");
    // Passes when the call returns without touching memory.
    knot::UpperAscii(static_cast<char*>(nullptr));
}

// Reference weekday, 0 = Sunday, by Sakamoto's method (independent of the calendar library).
int ReferenceWeekday(int y, int m, int d) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts a leap day at the end of the
    // counted year. For 1 January 2024: 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514 % 7 = 1, a
    // Monday. The month must be 1 to 12, as it indexes the table.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
}

std::string Text(const chr::year_month_day& date) {
    // Drops the year, because the searches and steps compared with it return only a month and day.
    return Text(MonthDay{static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day()))});
}

// For every viewed day of 1999..2030 the day count, the window, the steps and the weekday and
// fortnight searches agree with plain calendar arithmetic on real dates. (The span holds no
// century year, where the reminder's leap rule and the calendar's part.)
TEST_F(DatesTest, EveryViewedDayOfManyYearsAgreesWithTheCalendar) {
    std::vector<std::string> faults;
    auto fault = [&faults](const std::string& text) {
        // Keeps the first 20 faults. The loops make several checks for each month and day of every
        // viewed day, so one broken rule could otherwise fill the report with a huge number of
        // lines.
        if (faults.size() < 20) faults.push_back(text);
    };
    for (int year = 1999; year <= 2030; ++year) {
        const chr::sys_days yearStart{chr::year{year} / chr::January / 1};
        const chr::sys_days yearEnd{chr::year{year} / chr::December / 31};
        for (chr::sys_days viewedDate = yearStart; viewedDate <= yearEnd; viewedDate += chr::days{1}) {
            const chr::year_month_day v{viewedDate};
            const int vm = static_cast<int>(static_cast<unsigned>(v.month()));
            const int vd = static_cast<int>(static_cast<unsigned>(v.day()));
            View(year, vm, vd);
            const std::string where = std::to_string(year) + "-" + Text(MonthDay{vm, vd});

            const knot::DateInfo viewed = knot::MakeDateInfo(vm, vd, year);
            const int r = viewed.dayNumber;
            if (viewed.month != vm || viewed.day != vd || viewed.year != year ||
                viewed.weekday != ReferenceWeekday(year, vm, vd) + 1)
                fault(where + ": MakeDateInfo gives " + Text(viewed));
            // Subtracting dates gives 0 for 1 January, while day numbers start at 1.
            const int dayOfYear = static_cast<int>((viewedDate - yearStart).count()) + 1;
            if (r != dayOfYear) fault(where + ": day number " + std::to_string(r));
            // Feeds the day of the year in as a day of January: 60 January 2023 must come out as 1
            // March 2023, with the same number and weekday as the date built directly.
            if (Text(knot::MakeDateInfo(1, dayOfYear, year)) != Text(viewed))
                fault(where + ": day overflow from January does not normalise");

            // Every month/day against its next occurrence on the calendar.
            for (int m = 1; m <= 12; ++m) {
                for (int d = 1; d <= 31; ++d) {
                    // Works out the year of the next occurrence without using the rule under test:
                    // this year from the viewed day on, otherwise the next year.
                    const bool onOrAfter = m > vm || (m == vm && d >= vd);
                    const chr::year_month_day occurrence{chr::year{onOrAfter ? year : year + 1},
                                                         chr::month{static_cast<unsigned>(m)},
                                                         chr::day{static_cast<unsigned>(d)}};
                    const std::string what = where + " " + Text(MonthDay{m, d}) + ": ";
                    if (!occurrence.ok()) {
                        // Every real next occurrence is less than 366 days away, so with this
                        // look-ahead a result of NotInWindow can only mean that the date does not
                        // exist.
                        if (knot::WindowStatus(viewed, m, d, 366) != knot::NotInWindow) fault(what + "not a date");
                        continue;
                    }
                    const int diff = static_cast<int>((chr::sys_days{occurrence} - viewedDate).count());
                    // Seen from 20 December 2024 (day 355), 5 January is 16 days away and must be
                    // numbered 355 + 16 = 371, which is also 366 + 5.
                    const int n = knot::DayNumber(m, d, knot::OccurrenceYear(m, d));
                    if (n != r + diff) fault(what + "day number " + std::to_string(n));
                    if (diff == 0) {
                        if (knot::WindowStatus(viewed, m, d, 0) != knot::OnViewedDay) fault(what + "not on the day");
                    } else {
                        // Together with the next check this pins the window's edge exactly: the
                        // date is in when the look-ahead equals its distance, and out with one day
                        // less.
                        if (knot::WindowStatus(viewed, m, d, diff) != knot::Coming) fault(what + "not coming");
                        if (knot::WindowStatus(viewed, m, d, diff - 1) != knot::NotInWindow)
                            fault(what + "coming too early");
                    }
                    // The steps go from the occurrence in its own year, so the expected date
                    // crosses leap days and year ends just as the calendar does.
                    for (int step : {1, 7, 14}) {
                        MonthDay stepped{m, d};
                        knot::AddDays(stepped.month, stepped.day, step);
                        const chr::year_month_day expected{chr::sys_days{occurrence} + chr::days{step}};
                        if (Text(stepped) != Text(expected))
                            fault(what + "AddDays " + std::to_string(step) + " gives " + Text(stepped));
                    }
                }
            }

            const int viewedWeekday = ReferenceWeekday(year, vm, vd);
            for (int weekday = 0; weekday < 7; ++weekday) {
                // Adding 7 before the remainder keeps it from going negative: from Saturday (6) to
                // Wednesday (3) is (3 - 6 + 7) % 7 = 4 days.
                const chr::year_month_day expected{viewedDate + chr::days{(weekday - viewedWeekday + 7) % 7}};
                const MonthDay found = knot::FirstWeekdayOnOrAfter(weekday);
                if (Text(found) != Text(expected))
                    fault(where + ": weekday " + std::to_string(weekday) + " gives " + Text(found));
            }

            for (const MonthDay anchor : {MonthDay{1, 1}, MonthDay{2, 29}, MonthDay{7, 19}, MonthDay{12, 31}}) {
                // Built from the first of the month plus days, because 29 February is not a valid
                // date in a common year; there it becomes 1 March, matching the normalised anchor
                // that FirstFortnightOnOrAfter uses.
                const chr::year_month_day anchorDate{chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(anchor.month)} / 1} +
                                                     chr::days{anchor.day - 1}};
                const int behind = static_cast<int>((viewedDate - chr::sys_days{anchorDate}).count());
                // The remainder in C++ takes the sign of the left side, so 14 is added and the
                // remainder taken again. For an anchor of 1 January seen on 2 January, -1 becomes
                // 13 and gives 15 January. For 31 December 2024 seen on 1 January 2024, 365 % 14 =
                // 1 gives 2 January.
                const int ahead = ((-behind) % 14 + 14) % 14;
                const chr::year_month_day expected{viewedDate + chr::days{ahead}};
                const MonthDay found = knot::FirstFortnightOnOrAfter(anchor.month, anchor.day);
                if (Text(found) != Text(expected))
                    fault(where + ": fortnight of " + Text(anchor) + " gives " + Text(found));
            }
        }
    }
    std::string report;
    for (const std::string& text : faults) report += text + "\n";
    // One comparison for the whole run: an empty report means no fault was noted, and otherwise
    // the failure prints the collected lines.
    EXPECT_EQ(report, "");
}

}  // namespace

namespace {

// The rules that look from the viewed day, given it and the year as values: neither the clock
// nor the process-wide viewed day (both set far away here) changes their answers.
TEST_F(DatesTest, RulesGivenAViewPointReadNoProcessState) {
    // Read from this state, 2 January would fall in 2031, so an answer in 2027 shows that the
    // passed view point was used.
    View(2030, 6, 6);
    const knot::ViewPoint newYearsEve{{12, 30}, 2026};
    const knot::ViewPoint endOfFebruary{{3, 1}, 2027};
    auto text = [](knot::MonthDay d) { return std::to_string(d.month) + "/" + std::to_string(d.day); };
    EXPECT_EQ(knot::OccurrenceYear(newYearsEve, 1, 2), 2027);
    EXPECT_EQ(knot::OccurrenceYear(newYearsEve, 12, 31), 2026);
    // 29 December is one day before the viewed 30 December, so its next occurrence is almost a
    // year away, in 2027.
    EXPECT_EQ(knot::InOccurrenceYear(newYearsEve, 12, 29), (knot::OccurrenceDate{12, 29, 2027}));
    EXPECT_EQ(text(knot::AddDays(newYearsEve, {12, 30}, 3)), "1/2");
    // 27 February seen from 1 March lies in the next year, 2028, whose February has 29 days.
    EXPECT_EQ(text(knot::AddDays(endOfFebruary, {2, 27}, 2)), "2/29");
    EXPECT_EQ(text(knot::FirstWeekdayOnOrAfter(newYearsEve, 0)), "1/3");  // 30 Dec 2026 is a Wednesday
    // 20 December plus 14 days is day 34 of December, which is 3 January, the first cycle day not
    // before the 30th.
    EXPECT_EQ(text(knot::FirstFortnightOnOrAfter(newYearsEve, 12, 20)), "1/3");
    // The first argument is the year the count starts in: 365 days of 2026 plus 2 make 367.
    EXPECT_EQ(knot::DayNumber(2026, 1, 2, 2027), 367);
    const knot::DateInfo viewed = knot::MakeDateInfo(12, 30, 2026);
    // 30 December 2026 is day 364, so 3 days ahead reach day 367, which is 2 January, and 2 days
    // ahead stop just short of it.
    EXPECT_EQ(knot::WindowStatus(2026, viewed, {1, 2, 2027}, 3), knot::Coming);
    EXPECT_EQ(knot::WindowStatus(2026, viewed, {1, 2, 2027}, 2), knot::NotInWindow);
}

}  // namespace
