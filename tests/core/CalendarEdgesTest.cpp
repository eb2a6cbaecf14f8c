// Tests of the list at the calendar's edges: year counts across year ends, series that fill a
// year's look-ahead, and the century year 2100, each day checked against std::chrono.
#include "ComingListTestSupport.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace knot;
using knottest::ComingListTest;
using knottest::Day;
using knottest::Event;
using knottest::MemoryEventRows;
namespace chr = std::chrono;

std::string DateName(chr::sys_days day) { return knottest::DateString(day); }

// The dates each event row is listed on (today's lines and coming lines), as yyyy-mm-dd, and
// every line's text.
struct Listed {
    std::map<int, std::vector<std::string>> dates;  // by row index
    std::vector<std::string> texts;
};

Listed ListedDates(const BuildResult& result, MemoryEventRows& rows) {
    Listed listed;
    for (int i = 0; i < LineCount(result.list); ++i) {
        const ListItem& line = result.list[i];
        if (!IsEventLine(line)) continue;
        const OccurrenceDate date = LineDate(rows.events[static_cast<std::size_t>(line.code)], line);
        const chr::year_month_day ymd{chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} /
                                      chr::day{static_cast<unsigned>(date.day)}};
        listed.dates[line.code].push_back(ymd.ok() ? DateName(chr::sys_days{ymd}) : "no such day");
        listed.texts.push_back(ListedLineText(rows, line, result.daysAhead));
    }
    for (auto& [row, dates] : listed.dates) std::sort(dates.begin(), dates.end());
    return listed;
}

// Adds a failure line to the report, which keeps its first 30 lines.
void Note(std::string& failures, const std::string& line) {
    if (std::count(failures.begin(), failures.end(), '\n') < 30) failures += line + "\n";
}

// What the calendar says: the days from `from` to `from + ahead` that match.
template <typename Match>
std::vector<std::string> DaysOfWindow(chr::sys_days from, int ahead, Match match) {
    std::vector<std::string> days;
    for (chr::sys_days d = from; d <= from + chr::days{ahead}; d += chr::days{1})
        if (match(d)) days.push_back(DateName(d));
    return days;
}

// Every year end from 2024 to 2031, seen on 26 December and on 5 January: the years of a
// birthday, a wedding and an appointment are counted to the year of the occurrence each line
// stands for. Anna was born on 5 January 1986, Sam and Jo married on 28 December 1990; Tim's
// birthday party is an appointment on 2 January.
TEST_F(ComingListTest, YearCountsAreThoseOfTheOccurrenceAcrossEveryYearEnd) {
    struct Case {
        const char* name;
        Day today;
        int daysAhead;
        std::vector<std::string> lines;
    };
    auto ord = [](int n) {
        const char* suffix = (n / 10) % 10 == 1 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
        return std::to_string(n) + suffix + " ";
    };
    std::vector<Case> cases;
    for (int year = 2024; year <= 2031; ++year) {
        const std::string anna = "01/05  Anna Miller's " + ord(year + 1 - 1986) + "Birthday";
        const std::string wedding = "12/28  Sam and Jo's " + ord(year - 1990) + "Wedding Anniversary";
        const std::string party = "01/02 03:00pm  Tim's Birthday Party";
        for (int ahead : {21, 365}) {
            cases.push_back({"26 December", {year, 12, 26}, ahead, {wedding, party, anna}});
        }
        cases.push_back({"5 January", {year + 1, 1, 5}, 21, {anna}});
        // A year on from 5 January is 5 January again, unless a 29 February lies between.
        std::vector<std::string> yearAhead = {anna, "12/28  Sam and Jo's " + ord(year + 1 - 1990) + "Wedding Anniversary"};
        const chr::sys_days from{chr::year{year + 1} / chr::January / 5};
        if (from + chr::days{365} == chr::sys_days{chr::year{year + 2} / chr::January / 5})
            yearAhead.push_back("01/05  Anna Miller's " + ord(year + 2 - 1986) + "Birthday");
        cases.push_back({"5 January", {year + 1, 1, 5}, 365, yearAhead});
    }
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.today.year) + " " + c.name + ", " + std::to_string(c.daysAhead) + " days";
        SCOPED_TRACE(name);
        ResetComingListState();
        SetToday(c.today);
        SetSetting("DaysAhead", std::to_string(c.daysAhead));
        const int partyYear = c.today.month == 12 ? c.today.year + 1 : c.today.year;
        MemoryEventRows rows;
        rows.events = {Event("Anna Miller", "Birthday", Annual, 1, 5, 1986),
                       Event("Sam and Jo", "Wedding Anniversary", Annual, 12, 28, 1990),
                       Event("Tim", "Birthday Party", Appointment, 1, 2, partyYear, 15, 0)};
        const BuildResult result = BuildComingList(rows);
        EXPECT_EQ(ListedDates(result, rows).texts, c.lines);
    }
}

// Every viewed day of 2026 to 2028 with a year's look-ahead (364 and 365 days): a weekly event
// of each weekday and an every-other-week event are listed on exactly the days the calendar has
// for them, the last one of the window included.
TEST_F(ComingListTest, WeeklyAndFortnightlySeriesFillAYearsLookAhead) {
    const chr::sys_days first{chr::year{2026} / chr::January / 1};
    const chr::sys_days last{chr::year{2028} / chr::December / 31};
    std::string failures;
    int checked = 0;
    for (int ahead : {364, 365}) {
        SetSetting("DaysAhead", std::to_string(ahead));
        for (chr::sys_days today = first; today <= last; today += chr::days{1}) {
            const chr::year_month_day ymd{today};
            const int year = static_cast<int>(ymd.year());
            ResetComingListState();
            SetToday({year, static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(static_cast<unsigned>(ymd.day()))});
            MemoryEventRows rows;
            for (int weekday = 0; weekday < 7; ++weekday) rows.events.push_back(Event("", "Trash", Weekly, 0, weekday));
            // Anchored on 10 January of this year (STARTYR this year: no roll-over).
            rows.events.push_back(Event("", "Payday", EveryOtherWeek, 1, 10, year));
            const Listed listed = ListedDates(BuildComingList(rows), rows);

            const chr::sys_days anchor{chr::year{year} / chr::January / 10};
            for (int row = 0; row < 8; ++row) {
                const std::vector<std::string> expected = DaysOfWindow(today, ahead, [&](chr::sys_days d) {
                    if (row < 7) return chr::weekday{d}.c_encoding() == static_cast<unsigned>(row);
                    return ((d - anchor).count() % 14 + 14) % 14 == 0;
                });
                const auto found = listed.dates.find(row);
                const std::vector<std::string> got = found == listed.dates.end() ? std::vector<std::string>{} : found->second;
                ++checked;
                if (got != expected) {
                    Note(failures, DateName(today) + " +" + std::to_string(ahead) + " row " + std::to_string(row) +
                                       ": " + std::to_string(got.size()) + " lines, the calendar has " +
                                       std::to_string(expected.size()));
                }
            }
        }
    }
    EXPECT_EQ(failures, "");
    EXPECT_EQ(checked, 2 * 1096 * 8);
}

// Every viewed day of 2099 to 2101, with every kind of event: 2100 has no 29 February, so
// nothing is listed on it, 1 March 2100 is listed, and every series keeps to the calendar.
TEST_F(ComingListTest, EveryKindKeepsToTheCalendarAcross2100) {
    const chr::sys_days first{chr::year{2099} / chr::January / 1};
    const chr::sys_days last{chr::year{2101} / chr::December / 31};
    const chr::sys_days march2100{chr::year{2100} / chr::March / 1};
    std::string failures;
    bool march2100Listed = false;
    for (int ahead : {21, 365}) {
        SetSetting("DaysAhead", std::to_string(ahead));
        for (chr::sys_days today = first; today <= last; today += chr::days{1}) {
            const chr::year_month_day ymd{today};
            const int year = static_cast<int>(ymd.year());
            ResetComingListState();
            SetToday({year, static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(static_cast<unsigned>(ymd.day()))});
            MemoryEventRows rows;
            rows.events = {
                Event("", "Leap Day", Annual, 2, 29),
                Event("", "Spring", Annual, 3, 1),
                Event("", "Rent", Monthly, 0, 29),
                Event("", "Paper", BiMonthly, 0, 0),
                Event("", "Trash", Weekly, 0, 1),                   // Monday
                Event("", "Payday", EveryOtherWeek, 2, 15, year),  // anchored 15 February this year
                Event("", "Last Monday of February", NthDayOfMonth, 2, 1, 0, 5),
                Event("", "Second Tuesday of March", NthDayOfMonth, 3, 2, 0, 2),
                Event("", "Dentist", Appointment, 3, 1, 2100, 9, 0),
            };
            const Listed listed = ListedDates(BuildComingList(rows), rows);

            const chr::sys_days anchor{chr::year{year} / chr::February / 15};
            auto match = [&](int row, chr::sys_days d) {
                const chr::year_month_day t{d};
                const unsigned month = static_cast<unsigned>(t.month());
                const unsigned day = static_cast<unsigned>(t.day());
                const chr::weekday weekday{d};
                switch (row) {
                case 0: return month == 2 && day == 29;
                case 1: return month == 3 && day == 1;
                case 2: return day == 29;
                case 3: return day == 1 || day == 15;
                case 4: return weekday == chr::Monday;
                case 5: return ((d - anchor).count() % 14 + 14) % 14 == 0;
                case 6: return d == chr::sys_days{t.year() / chr::February / chr::Monday[chr::last]};
                case 7: return d == chr::sys_days{t.year() / chr::March / chr::Tuesday[2]};
                default: return d == march2100;
                }
            };
            for (int row = 0; row < static_cast<int>(rows.events.size()); ++row) {
                const std::vector<std::string> expected =
                    DaysOfWindow(today, ahead, [&](chr::sys_days d) { return match(row, d); });
                const auto found = listed.dates.find(row);
                const std::vector<std::string> got = found == listed.dates.end() ? std::vector<std::string>{} : found->second;
                if (got != expected) {
                    std::string line = DateName(today) + " +" + std::to_string(ahead) + " " + rows.events[row].EVENT + ": got";
                    for (const std::string& g : got) line += " " + g;
                    line += "; the calendar has";
                    for (const std::string& e : expected) line += " " + e;
                    Note(failures, line);
                }
                for (const std::string& g : got) march2100Listed = march2100Listed || g == "2100-03-01";
            }
            // No window from 2099 to 2101, a year's look-ahead included, holds a 29 February.
            for (const std::string& text : listed.texts)
                if (text.rfind("02/29", 0) == 0) Note(failures, DateName(today) + ": a line on 29 February: " + text);
        }
    }
    EXPECT_EQ(failures, "");
    EXPECT_TRUE(march2100Listed);
}

}  // namespace
