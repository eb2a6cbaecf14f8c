// Tests of nth-weekday events in the list: each line on a real occurrence in the year it falls
// in, and each real occurrence inside the window listed once, checked against std::chrono.
#include "ComingListTestSupport.h"

#include "core/CalendarDayMap.h"
#include "core/Occurrences.h"

#include <chrono>
#include <map>
#include <vector>

using namespace knot;
using namespace knottest;
namespace chr = std::chrono;

namespace {

TEST_F(ComingListTest, NthWeekdaysAreListedOnTheirRealDates) {
    struct Case {
        const char* name;
        Day today;
        int daysAhead;
        EventRecord holiday;
        const char* expected;  // the list after the heading of the coming part
        std::vector<OccurrenceDate> dates;  // LineDate of each event line, in list order
    };
    const EventRecord memorialDay = Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5);  // last Monday of May
    const EventRecord laborDay = Event("", "Labor Day", NthDayOfMonth, 9, 1, 0, 1);        // first Monday of September
    const std::vector<Case> cases = {
        // 25 May 2026 has passed; 31 May 2026 is a Sunday, and 31 May 2027 369 days away.
        {"a passed last Monday of the viewed month", {2026, 5, 27}, 21, memorialDay,
         "***   Nothing Coming In The Next 21 Days... ***\n", {}},
        {"nor with a look-ahead of a year when next year's is further", {2026, 5, 27}, 365, memorialDay,
         "***   Nothing Coming In The Next 365 Days... ***\n", {}},
        // 1 September 2025 has passed; 7 September 2025 is a Sunday.
        {"a passed first Monday of the viewed month", {2025, 9, 2}, 21, laborDay,
         "***   Nothing Coming In The Next 21 Days... ***\n", {}},
        {"this year's, still to come in the viewed month", {2026, 5, 20}, 21, memorialDay,
         "***   Coming In The Next 21 days... ***\n05/25  Memorial Day [H]\n", {{5, 25, 2026}}},
        // 29 May 2028 has passed; 28 May 2029 is 363 days on.
        {"next year's inside a look-ahead of a year", {2028, 5, 30}, 365, memorialDay,
         "***   Coming In The Next 365 days... ***\n05/28  Memorial Day [H]\n", {{5, 28, 2029}}},
        // 31 May 2026 is a Sunday: Memorial Day 2027 falls on the same date, 365 days on.
        {"next year's on the viewed date is coming, not today's", {2026, 5, 31}, 365, memorialDay,
         "***   Coming In The Next 365 days... ***\n05/31  Memorial Day [H]\n", {{5, 31, 2027}}},
        // Memorial Day 2027 is today, and Memorial Day 2028 is 364 days on.
        {"today's and next year's", {2027, 5, 31}, 365, memorialDay,
         "***   Coming In The Next 365 days... ***\n05/29  Memorial Day [H]\n", {{5, 31, 2027}, {5, 29, 2028}}},
        {"in an earlier month: next year's", {2026, 12, 20}, 60,
         Event("", "Martin Luther King Day", NthDayOfMonth, 1, 1, 0, 3),
         "***   Coming In The Next 60 days... ***\n01/18  Martin Luther King Day [H]\n", {{1, 18, 2027}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetToday(c.today);
        SetSetting("DaysAhead", std::to_string(c.daysAhead));
        MemoryEventRows rows;
        rows.holidays = {c.holiday};
        const BuildResult result = BuildComingList(rows);
        const std::string text = Render(result, rows);
        const std::size_t coming = text.find("***   ", text.find('\n') + 1);
        EXPECT_EQ(text.substr(coming, text.rfind('\n') + 1 - coming), c.expected);
        std::vector<OccurrenceDate> dates;
        for (int i = 0; i < knot::LineCount(result.list); ++i) {
            if (!IsEventLine(result.list[i])) continue;
            const OccurrenceDate date = LineDate(c.holiday, result.list[i]);
            dates.push_back(date);
            EXPECT_EQ(CalendarDayMapState(date.month, date.day, date.year), 1);
        }
        EXPECT_EQ(dates, c.dates);
    }
}

// The event detail and the line wording resolve a row read on its own: DAY becomes the day of
// the next occurrence, and the year it falls in comes back.
TEST_F(ComingListTest, ResolveNthWeekdayGivesTheNextOccurrenceAndItsYear) {
    struct Case {
        const char* name;
        Day today;
        EventRecord record;
        int day, year;
    };
    const std::vector<Case> cases = {
        {"still to come in the viewed month", {2026, 5, 20}, Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), 25, 2026},
        {"on the viewed day", {2026, 5, 25}, Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), 25, 2026},
        {"passed in the viewed month", {2026, 5, 27}, Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), 31, 2027},
        {"first Monday passed", {2025, 9, 2}, Event("", "Labor Day", NthDayOfMonth, 9, 1, 0, 1), 7, 2026},
        {"an earlier month", {2026, 12, 20}, Event("", "MLK Day", NthDayOfMonth, 1, 1, 0, 3), 18, 2027},
        {"a later month", {2026, 5, 8}, Event("", "Thanksgiving", NthDayOfMonth, 11, 4, 0, 4), 26, 2026},
        {"weekday outside 0..6", {2026, 5, 8}, Event("", "Odd", NthDayOfMonth, 11, 7, 0, 1), 0, 2026},
        {"ordinal 0", {2026, 5, 8}, Event("", "Odd", NthDayOfMonth, 11, 4, 0, 0), -2, 2026},
        {"another kind is left alone", {2026, 5, 8}, Event("", "Dinner", Annual, 3, 4), 4, 2027},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetToday(c.today);
        EventRecord record = c.record;
        const int year = ResolveNthWeekday(record);
        EXPECT_EQ(record.DAY, c.day);
        EXPECT_EQ(year, c.year);
        // A line without a date of its own is dated the same way.
        EXPECT_EQ(LineDate(c.record, ListItem{0, 0, 0, 1}), (OccurrenceDate{static_cast<int>(c.record.MONTH), c.day, c.year}));
    }
}

// The real day of the nth (1..4) or last (5) weekday (0 = Sunday) of a month.
chr::sys_days RealOccurrence(int year, int month, int weekday, int n) {
    const chr::year y{year};
    const chr::month m{static_cast<unsigned>(month)};
    const chr::weekday w{static_cast<unsigned>(weekday)};
    if (n == 5) return chr::sys_days{chr::year_month_weekday_last{y, m, chr::weekday_last{w}}};
    return chr::sys_days{chr::year_month_weekday{y, m, chr::weekday_indexed{w, static_cast<unsigned>(n)}}};
}

// What is wrong with one listed line of a row (month, weekday, ordinal n): its date is no real
// date, not on the weekday, or not in its place in the month. Empty when it is a real occurrence.
std::string WrongOccurrence(const OccurrenceDate& date, int weekday, int n) {
    const chr::year_month_day ymd{chr::year{date.year}, chr::month{static_cast<unsigned>(date.month)},
                                  chr::day{static_cast<unsigned>(date.day)}};
    if (date.day < 1 || !ymd.ok()) return "no real date";
    if (chr::weekday{chr::sys_days{ymd}}.c_encoding() != static_cast<unsigned>(weekday)) return "another weekday";
    const unsigned lastDay = static_cast<unsigned>(chr::year_month_day_last{ymd.year(), chr::month_day_last{ymd.month()}}.day());
    const bool inPlace = n == 5 ? static_cast<unsigned>(date.day) + 7 > lastDay : (date.day - 1) / 7 + 1 == n;
    return inPlace ? std::string() : "another week of the month";
}

// Every viewed day of 2024..2031, a row for every month, weekday and ordinal (5 = last), with
// a look-ahead of 21 days and of a year.
TEST_F(ComingListTest, EveryNthWeekdayOnEveryDayOf2024To2031) {
    MemoryEventRows rows;
    struct Rule {
        int month, weekday, n;
    };
    std::vector<Rule> rules;
    for (int month = 1; month <= 12; ++month) {
        for (int weekday = 0; weekday <= 6; ++weekday) {
            for (int n = 1; n <= 5; ++n) {
                rules.push_back({month, weekday, n});
                rows.holidays.push_back(Event("", "Rule", NthDayOfMonth, month, weekday, 0, n));
            }
        }
    }
    std::string problems;
    int reported = 0;
    auto problem = [&](const std::string& text) {
        if (++reported <= 20) problems += text + "\n";
    };
    for (int daysAhead : {21, 365}) {
        SetSetting("DaysAhead", std::to_string(daysAhead));
        for (chr::sys_days viewed = chr::sys_days{chr::year{2024} / 1 / 1};
             viewed <= chr::sys_days{chr::year{2031} / 12 / 31}; viewed += chr::days{1}) {
            const chr::year_month_day v{viewed};
            const int year = static_cast<int>(v.year());
            SetToday({year, static_cast<int>(static_cast<unsigned>(v.month())), static_cast<int>(static_cast<unsigned>(v.day()))});
            const BuildResult result = BuildComingList(rows);
            const std::string at = DateString(viewed) + " +" + std::to_string(daysAhead) + ": ";

            // Each real occurrence inside the window, by row: the number of lines it must get.
            std::map<std::pair<int, chr::sys_days>, int> expected;
            for (std::size_t row = 0; row < rules.size(); ++row) {
                for (int y = year; y <= year + 1; ++y) {
                    const chr::sys_days date = RealOccurrence(y, rules[row].month, rules[row].weekday, rules[row].n);
                    const auto distance = (date - viewed).count();
                    if (distance >= 0 && distance <= daysAhead) expected[{static_cast<int>(row), date}] = 1;
                }
            }
            chr::sys_days previousComing = viewed;
            for (int i = 0; i < knot::LineCount(result.list); ++i) {
                const ListItem& line = result.list[i];
                if (!IsEventLine(line)) continue;
                const Rule& rule = rules[line.code];
                const OccurrenceDate date = LineDate(rows.holidays[line.code], line);
                const std::string what = at + "row " + std::to_string(rule.month) + "/" + std::to_string(rule.weekday) +
                                         "/" + std::to_string(rule.n) + " on " + std::to_string(date.year) + "-" +
                                         std::to_string(date.month) + "-" + std::to_string(date.day) + ": ";
                if (const std::string wrong = WrongOccurrence(date, rule.weekday, rule.n); !wrong.empty()) {
                    problem(what + wrong);
                    continue;
                }
                const chr::sys_days listed{chr::year{date.year} / date.month / date.day};
                if (--expected[{line.code, listed}] < 0) problem(what + "not in the window, or listed twice");
                const bool todayPart = i <= result.todayCount;
                if (todayPart != (listed == viewed)) problem(what + "in the wrong part of the list");
                if (!todayPart && listed < previousComing) problem(what + "out of date order");
                if (!todayPart) previousComing = listed;
                if (CalendarDayMapState(date.month, date.day, date.year) != 1) problem(what + "not in the day map");
            }
            for (const auto& [key, missing] : expected) {
                if (missing > 0) {
                    const Rule& rule = rules[key.first];
                    problem(at + "row " + std::to_string(rule.month) + "/" + std::to_string(rule.weekday) + "/" +
                            std::to_string(rule.n) + " not listed on " + DateString(key.second));
                }
            }
            if (result.occurrencesLost) problem(at + "occurrences lost");
        }
    }
    EXPECT_EQ(reported, 0) << problems;
}

}  // namespace
