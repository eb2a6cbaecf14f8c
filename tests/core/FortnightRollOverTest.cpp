// Tests of the yearly roll-over of every-other-week events: the 14-day cycle and its weekday
// run on over any number of year ends, checked against a direct count of days.
#include "ComingListTestSupport.h"

#include "core/Occurrences.h"

#include <chrono>
#include <vector>

using namespace knot;
using namespace knottest;
namespace chr = std::chrono;

namespace {

chr::sys_days Date(int year, int month, int day) {
    return chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} /
                         chr::day{static_cast<unsigned>(day)}};
}

struct RollCase {
    const char* name;
    Day anchor;  // a date of the cycle, stored as MONTH, DAY, STARTYR
    Day today;
};

// Builds with today viewed and describes the outcome: the stored row, and every listed date
// that is off the cycle of the original anchor or on another weekday.
std::string RollAndCheck(const RollCase& c, MemoryEventRows& rows, int& listedDates) {
    rows.events = {Event("", "Pay Day", EveryOtherWeek, c.anchor.month, c.anchor.day, c.anchor.year)};
    const BuildResult result = BuildComingList(rows);
    const EventRecord& row = rows.events[0];
    const chr::sys_days anchor = Date(c.anchor.year, c.anchor.month, c.anchor.day);
    const chr::weekday anchorWeekday{anchor};

    std::string text = "row year " + std::to_string(static_cast<int>(row.STARTYR));
    const chr::sys_days stored = Date(static_cast<int>(row.STARTYR), static_cast<int>(row.MONTH),
                                      static_cast<int>(row.DAY));
    if ((stored - anchor).count() % 14 != 0) text += ", stored anchor off the cycle: " + DateString(stored);
    listedDates = 0;
    for (int i = 0; i < knot::LineCount(result.list); ++i) {
        const ListItem& line = result.list[i];
        if (line.code != 0) continue;
        ++listedDates;
        // In the year the line holds: a year's look-ahead can reach the viewed day's date again.
        const chr::sys_days date = Date(line.year, line.month, line.day);
        if ((date - anchor).count() % 14 != 0) text += ", off the cycle: " + DateString(date);
        if (chr::weekday{date} != anchorWeekday) text += ", other weekday: " + DateString(date);
    }
    return text;
}

TEST_F(ComingListTest, RollOverKeepsTheFortnightlyCycleOverYearEnds) {
    const std::vector<RollCase> cases = {
        {"one year end", {2026, 1, 2}, {2027, 5, 7}},
        {"into a leap year, anchor after February", {2027, 3, 5}, {2028, 6, 1}},
        {"out of a leap year, anchor before 29 February", {2028, 1, 14}, {2029, 1, 3}},
        {"several years with a leap year among them", {2026, 1, 2}, {2030, 6, 15}},
        {"anchor on 29 February", {2028, 2, 29}, {2029, 2, 1}},
        {"anchor on 31 December", {2026, 12, 31}, {2027, 1, 5}},
        {"anchor on 1 January moves before the year start", {2026, 1, 1}, {2027, 1, 1}},
        {"ten years not run", {2020, 7, 10}, {2031, 1, 20}},
        {"into 2100, which has no 29 February", {2099, 11, 5}, {2100, 6, 3}},
        {"across 2100 with 2096 and 2104 around it", {2095, 2, 20}, {2105, 3, 7}},
        {"start year after the current year", {2030, 1, 4}, {2027, 3, 3}},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetToday(c.today);
        SetSetting("DaysAhead", "365");
        MemoryEventRows rows;
        int listed = 0;
        const std::string outcome = RollAndCheck(c, rows, listed);
        EXPECT_EQ(outcome, "row year " + std::to_string(c.today.year));
        EXPECT_GE(listed, 26);
        EXPECT_EQ(rows.writes, 1);
        EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", ""), std::to_string(c.today.year));
        // The next build of the same year leaves the row alone.
        BuildComingList(rows);
        EXPECT_EQ(rows.writes, 1);
    }
}

TEST_F(ComingListTest, RollOverOnlyWhenTodayIsViewedAndOnlyIntoTheEventsTable) {
    SetToday({2027, 5, 7}, MonthDay{6, 1});
    MemoryEventRows rows;
    rows.events = {Event("", "Pay Day", EveryOtherWeek, 1, 2, 2026)};
    rows.holidays = {Event("", "Fortnight Holiday", EveryOtherWeek, 1, 2, 2026)};
    BuildComingList(rows);
    EXPECT_EQ(rows.events[0].STARTYR, 2026);
    EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", "none"), "none");

    SetToday({2027, 5, 7});
    BuildComingList(rows);
    EXPECT_EQ(rows.events[0].STARTYR, 2027);
    EXPECT_EQ(rows.holidays[0].STARTYR, 2026);
    EXPECT_EQ(rows.writes, 1);
}

// Before the year's first build of today, a build for another day lists the fortnights that
// day's own build will list, and writes nothing.
TEST_F(ComingListTest, AnotherDayListsTheFortnightsThatDayWill) {
    const auto datesOf = [](const BuildResult& result) {
        std::string dates;
        for (int i = 0; i < knot::LineCount(result.list); ++i) {
            const ListItem& line = result.list[i];
            if (line.code == 0) dates += DateString(Date(line.year, line.month, line.day)) + " ";
        }
        return dates;
    };
    struct Case {
        const char* name;
        Day anchor;
        Day today;
        MonthDay viewed;
    };
    const std::vector<Case> cases = {
        {"the day after, early in January", {2026, 1, 2}, {2027, 1, 5}, {1, 6}},
        {"a year not run, a day in spring", {2025, 1, 10}, {2027, 1, 5}, {3, 17}},
        {"across a leap day", {2027, 2, 26}, {2028, 1, 3}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetSetting("DaysAhead", "30");
        SetToday(c.today, c.viewed);
        MemoryEventRows other;
        other.events = {Event("", "Pay Day", EveryOtherWeek, c.anchor.month, c.anchor.day, c.anchor.year)};
        const std::string listed = datesOf(BuildComingList(other));
        EXPECT_EQ(other.writes, 0);
        EXPECT_EQ(other.events[0].STARTYR, c.anchor.year);

        ResetComingListState();
        SetSetting("DaysAhead", "30");
        SetToday({c.today.year, c.viewed.month, c.viewed.day});
        MemoryEventRows own;
        own.events = other.events;
        EXPECT_EQ(listed, datesOf(BuildComingList(own)));
        EXPECT_FALSE(listed.empty());
    }
}

// TurnOver records a roll-over that reached the table: none when the write is refused, nor
// for a row of the holiday table, which is never written.
TEST_F(ComingListTest, TurnOverOnlyWhenARolledOverRowWasWritten) {
    SetToday({2027, 5, 7});
    MemoryEventRows rows;
    rows.events = {Event("", "Pay Day", EveryOtherWeek, 1, 2, 2026)};
    rows.holidays = {Event("", "Fortnight Holiday", EveryOtherWeek, 1, 2, 2026)};
    rows.refuseWrites = true;
    const BuildResult refused = BuildComingList(rows);
    EXPECT_FALSE(refused.turnOverWritten);
    EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", "none"), "none");
    EXPECT_EQ(rows.events[0].STARTYR, 2026);
    // The list is built all the same, the events row on its moved-on cycle (Friday 7 May 2027).
    EXPECT_EQ(refused.list[1], (ListItem{0, 5, 7, 0, false, 2027}));

    rows.events.clear();
    EXPECT_FALSE(BuildComingList(rows).turnOverWritten);
    EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", "none"), "none");
}

TEST(MoveFortnightAnchor, StepsBackByTheDriftOfEachYear) {
    struct Case {
        const char* name;
        int month, day, from, to;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"365 days: one day earlier", 1, 2, 2026, 2027, "1/1"},
        {"366 days: two days earlier", 3, 5, 2027, 2028, "3/3"},
        {"2100 has 365 days: one day earlier", 3, 5, 2100, 2101, "3/4"},
        {"into 2100 after its February: 365 days", 3, 5, 2099, 2100, "3/4"},
        {"2000 has 366 days: two days earlier", 3, 5, 1999, 2000, "3/3"},
        {"across the start of the year", 1, 1, 2026, 2027, "1/14"},
        {"back across a month start", 3, 1, 2026, 2027, "2/28"},
        {"a day past the month's end counts on", 4, 31, 2026, 2027, "4/30"},
        {"same year", 6, 5, 2026, 2026, "6/5"},
        {"no anchor year", 6, 5, 0, 2026, "unchanged 6/5"},
        {"no date", 13, 5, 2025, 2026, "unchanged 13/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int month = c.month, day = c.day;
        const bool moved = MoveFortnightAnchor(month, day, c.from, c.to);
        EXPECT_EQ((moved ? "" : "unchanged ") + std::to_string(month) + "/" + std::to_string(day), c.expected);
    }
}

}  // namespace
