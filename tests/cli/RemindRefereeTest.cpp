// Remind as a referee of knot --list: random events at the calendar's edges (year ends, leap
// days, 2100, look-ahead 0 to 365, nth and last weekdays), listed by both for the same days.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace clitest;
using namespace testsupport;

namespace {

namespace chr = std::chrono;

// Random cases are given to two independent programs, and a test fails where their lists differ.
// EdgeDay picks the viewed day, and AddEvent adds each event twice over, as a table row for knot
// and as REM lines for Remind. One python run writes the tables of all cases; then knot is pointed
// at them one by one through its ini. KnotLines and RemindLines reduce both outputs to sorted
// "MM/DD name" texts, which can be compared directly. The fixed seed makes a failing case come
// back on the next run.
constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday is 0, the same numbering as the weekday in the table rows, so one random number serves
// both sides.
constexpr const char* WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A small generator of its own, so that the cases are the same on every system.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Gives 0 to n - 1; n must be above 0, as it is the divisor.
    int Below(int n) {
        // Unsigned arithmetic wraps at 64 bits by definition, which this generator relies on.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the upper 31 are used.
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }
    // A value that stands in the array more than once is drawn more often; the tables below use
    // this to favour edges.
    template <typename T, std::size_t N>
    T Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    std::uint64_t state_;
};

// One viewed day with its look-ahead and events. Rows and reminders must describe the same events,
// or the comparison means nothing.
struct Case {
    chr::sys_days today;
    int daysAhead = 21;
    std::vector<EventRow> rows;
    std::string reminders;  // the same events for Remind
};

// The format receives year, month and day in this order, as one int and two unsigned values, so
// "%04d-%02u-%02u" gives 2026-05-08.
std::string DateText(chr::sys_days day, const char* format) {
    const chr::year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

chr::sys_days EdgeDay(Random& random) {
    // 2100 is divisible by 4 and yet no leap year; its neighbours are there for windows that run
    // into or out of it.
    const int years[] = {2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2099, 2100, 2101};
    const int year = random.Pick(years);
    const chr::sys_days newYear{chr::year{year} / chr::January / 1};
    switch (random.Below(4)) {
    // From 18 December to 14 January, so that windows cross the new year from both sides.
    case 0: return newYear - chr::days{14} + chr::days{random.Below(28)};                 // the year's end
    // From 22 February to 6 March in a leap year, or 7 March in others.
    case 1: return chr::sys_days{chr::year{year} / chr::February / 22} + chr::days{random.Below(14)};  // leap day
    case 2: return chr::sys_days{chr::year{year} / chr::December / 1} - chr::days{random.Below(10)};   // late November
    default: return newYear + chr::days{random.Below(365)};
    }
}

// One event of a random kind with a date near an edge, as a row and as Remind's reminders.
void AddEvent(Random& random, Case& c, int index) {
    const chr::year_month_day today{c.today};
    const int year = static_cast<int>(today.year());
    const std::string name = "E" + std::to_string(index);
    const std::string msg = " MSG " + name + "\n";
    // February and December are listed twice, and today's month is added so that events fall near
    // the viewed day. The random entry is drawn on each call, picked or not.
    const int months[] = {1, 2, 2, 3, 11, 12, 12, static_cast<int>(static_cast<unsigned>(today.month())), 1 + random.Below(12)};
    const int days[] = {1, 15, 28, 29, 29, 30, 31, 31, 1 + random.Below(31),
                        static_cast<int>(static_cast<unsigned>(today.day()))};
    // Month and day are drawn apart and may not exist together, such as 31 February; each kind of
    // event below deals with that itself.
    const int month = random.Pick(months);
    int day = random.Pick(days);
    // Eight values for seven kinds: 6 and 7 both reach the default, so nth weekdays come up twice
    // as often.
    switch (random.Below(8)) {
    case 0: {  // Annual
        // Tested in the leap year 2000, so 29 February stays as an annual date and both programs
        // must agree on it in ordinary years too. 30 February or 31 November becomes the 28th.
        if (!chr::year_month_day{chr::year{2000} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}}.ok())
            day = 28;
        c.rows.push_back({"", name, 0, day, month, 0, 0, 0, ""});
        c.reminders += "REM " + std::to_string(day) + " " + MonthNames[month - 1] + msg;
        break;
    }
    case 1:  // BiMonthly
        c.rows.push_back({"", name, 1, 0, 0, 0, 0, 0, ""});
        c.reminders += "REM 1" + msg + "REM 15" + msg;
        break;
    case 2:  // Monthly
        // The day is not lowered to fit: with 29 to 31 both programs have to treat the short
        // months alike.
        c.rows.push_back({"", name, 2, day, 0, 0, 0, 0, ""});
        c.reminders += "REM " + std::to_string(day) + msg;
        break;
    case 3: {  // Appointment, of last year, this year or the next
        const int own = year - 1 + random.Below(3);
        const chr::year_month_day date{chr::year{own} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
        // Tested in the appointment's own year: 29 February 2028 stays, 29 February 2027 becomes
        // the 28th.
        if (!date.ok()) day = 28;
        c.rows.push_back({"", name, 3, day, month, 9, 30, own, ""});
        c.reminders += "REM " + std::to_string(day) + " " + MonthNames[month - 1] + " " + std::to_string(own) + msg;
        break;
    }
    case 4: {  // Weekly
        const int weekday = random.Below(7);
        c.rows.push_back({"", name, 4, weekday, 0, 0, 0, 0, ""});
        c.reminders += std::string("REM ") + WeekdayNames[weekday] + msg;
        break;
    }
    case 5: {  // EveryOtherWeek, anchored in this year (STARTYR this year: no roll-over)
        day = std::min(day, 28);
        c.rows.push_back({"", name, 5, day, month, 0, 0, year, ""});
        // The same cycle, started well before the viewed day.
        const chr::sys_days anchor{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
        // The anchor may lie after the viewed day, and Remind repeats only from its start date
        // onwards. Going back 840 days, 60 whole cycles, keeps the dates and puts the start before
        // the window.
        const chr::year_month_day start{anchor - chr::days{14 * 60}};
        c.reminders += "REM " + std::to_string(static_cast<unsigned>(start.day())) + " " +
                       MonthNames[static_cast<unsigned>(start.month()) - 1] + " " +
                       std::to_string(static_cast<int>(start.year())) + " *14" + msg;
        break;
    }
    default: {  // NthDayOfMonth: first to fourth, or last (5)
        const int weekday = random.Below(7);
        const int n = 1 + random.Below(5);
        c.rows.push_back({"", name, 7, weekday, month, n, 0, 0, ""});
        if (n <= 4) {
            // Remind takes the first such weekday on or after the given day. For the third, n = 3
            // gives 15, and the third weekday of a month always lies from the 15th to the 21st.
            c.reminders += std::string("REM ") + WeekdayNames[weekday] + " " + std::to_string(1 + 7 * (n - 1)) + " " +
                           MonthNames[month - 1] + msg;
        } else {
            // The last weekday is the first one of the following month less seven days. The month
            // counts from 1 and the array from 0, so month % 12 is the next month: 5 gives Jun, 12
            // gives Jan. For Monday in May 2026 that is 1 June less 7, 25 May.
            c.reminders += std::string("REM ") + WeekdayNames[weekday] + " 1 " + MonthNames[month % 12] + " --7" + msg;
        }
        break;
    }
    }
}

class RemindRefereeTest : public KnotProgramTest {
protected:
    // The event lines of knot --list as "MM/DD name", sorted.
    static std::vector<std::string> KnotLines(const std::string& out) {
        // Accepts an optional time between date and name, as appointments have. Headings, blank
        // lines and the header do not match and fall away.
        static const std::regex line(R"(^(\d\d/\d\d) (?:\d\d:\d\d[ap]m)? *(E\d+)$)");
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_match(text, m, line)) lines.push_back(m[1].str() + " " + m[2].str());
        }
        // The programs may order one day's events differently. Sorting keeps duplicates, so an
        // annual event met on both ends of a 365-day window counts twice.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Remind's occurrences from today to today + daysAhead, as "MM/DD name", sorted.
    std::vector<std::string> RemindLines(const Case& c) {
        WriteFile(program_.file("events.rem"), c.reminders);
        // Remind prints whole weeks, and the first may begin before today. The spare weeks cover
        // this: 21 days ask for 6 weeks and 365 for 55.
        const int weeks = c.daysAhead / 7 + 3;
        const CommandResult r = RunCommand("remind -s+" + std::to_string(weeks) + " " +
                                           ShellQuote(program_.file("events.rem")) + " " +
                                           DateText(c.today, "%04d-%02u-%02u"));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        std::string text;
        while (std::getline(in, text)) {
            int y = 0;
            unsigned mo = 0, d = 0;
            char name[32] = {};
            // The four stars are columns Remind leaves unset for these reminders. Lines of another
            // form are skipped, and %31s leaves room for the closing zero.
            if (std::sscanf(text.c_str(), "%d/%u/%u * * * * %31s", &y, &mo, &d, name) != 4) continue;
            const chr::sys_days day{chr::year{y} / chr::month{mo} / chr::day{d}};
            // Cuts the whole weeks down to knot's window, both ends included.
            if (day < c.today || day > c.today + chr::days{c.daysAhead}) continue;
            char date[8];
            std::snprintf(date, sizeof date, "%02u/%02u", mo, d);
            lines.push_back(std::string(date) + " " + name);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(RemindRefereeTest, ListsWhatRemindListsAtTheCalendarsEdges) {
    // Without Remind there is nothing to compare with, so the test is skipped rather than failed.
    if (RunCommand("command -v remind").exitCode != 0) GTEST_SKIP() << "remind is not installed";
    const std::string fakeTime = FakeTimeLibrary();
    ASSERT_FALSE(fakeTime.empty()) << "libfaketime is not installed";
    Random random(20261226);
    // Values on both sides of whole weeks, fortnights, months and the year, where a count that is
    // off by one shows.
    const int ahead[] = {0, 1, 6, 7, 13, 14, 20, 21, 27, 28, 29, 30, 31, 59, 60, 182, 363, 364, 365, 365};
    std::vector<Case> cases(60);
    std::string script = "import dbf\n";
    // Only the script is built here, so python starts once for all 60 tables instead of once per
    // case.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        c.today = EdgeDay(random);
        c.daysAhead = random.Pick(ahead);
        for (int e = 0; e < 6; ++e) AddEvent(random, c, e);
        script += "t = dbf.Table(" + PythonText(program_.file("T" + std::to_string(i))) + ", " +
                  PythonText(EventColumns) + ", dbf_type='db3')\nt.open(dbf.READ_WRITE)\n";
        for (const EventRow& r : c.rows) {
            // The values follow the order of EventColumns: four empty texts for addresses and
            // phone, and minutes before hours.
            script += "t.append((" + PythonText(r.name) + ", '', '', '', '', " + PythonText(r.event) + ", " +
                      std::to_string(r.type) + ", " + std::to_string(r.day) + ", " + std::to_string(r.month) + ", " +
                      std::to_string(r.minutes) + ", " + std::to_string(r.hours) + ", " +
                      std::to_string(r.startYear) + ", ''))\n";
        }
        script += "t.close()\n";
    }
    RunPython(script);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string name = DateText(c.today, "%04d-%02u-%02u") + " +" + std::to_string(c.daysAhead) + " days";
        // The trace carries the reminders, so a failed case can be tried in Remind by hand.
        SCOPED_TRACE(name + "\n" + c.reminders);
        std::filesystem::create_directories(config_.path() + "knot");
        // The ini is written whole for each case, so nothing knot stored for the previous one,
        // perhaps in another century, is carried over. LastDataAn names the table of this case.
        WriteFile(config_.iniPath(), "[KNOT]\nDaysAhead=" + std::to_string(c.daysAhead) + "\nLastDataAn=T" +
                                         std::to_string(i) + "\n");
        const CommandResult r = RunCommand("TZ=UTC LANG=C.UTF-8 " + OnDay(DateText(c.today, "%04d-%02u-%02u") + " 09:41:00") +
                                           ShellQuote(program_.file("knot")) + " --list");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> knot = KnotLines(r.out);
        const std::vector<std::string> remind = RemindLines(c);
        // A difference does not stop the loop; the remaining cases are still compared.
        EXPECT_EQ(knot, remind) << r.out;
    }
}

}  // namespace
