// Black-box tests of knot --export-ics and --import-ics: python3-recurring-ical-events expands
// the export as the referee of knot --list, calcurse imports it, and bad files change nothing.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace clitest;
using namespace testsupport;

namespace {

// A plain calendar date without a time, month and day both counted from 1. The order year, month,
// day lets cases write it as {2026, 12, 20}.
struct Moment {
    int year, month, day;
};

// Every fourth year counts as a leap year, which holds from 1901 to 2099; the tests here pass
// dates of 2026 to 2028. The month must be 1 to 12, as it indexes the table: DaysIn(2, 2028) is
// 29, DaysIn(2, 2027) is 28.
int DaysIn(int month, int year) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : lengths[month - 1];
}

// The date `offset` days after m (offset may be negative), by whole calendar days.
Moment Shifted(Moment m, int offset) {
    // Goes one day at a time, so month ends, leap days and year ends need no further arithmetic.
    // From 20 December 2026 by 20: eleven steps reach the 31st, the twelfth turns to 1 January
    // 2027, the other eight give 9 January.
    while (offset > 0) {
        if (++m.day > DaysIn(m.month, m.year)) {
            m.day = 1;
            if (++m.month > 12) { m.month = 1; ++m.year; }
        }
        --offset;
    }
    while (offset < 0) {
        if (--m.day < 1) {
            // The month, and with it the year, must step back before the day is set, because the
            // new day is the length of the earlier month: one day before 1 March 2028 is 29
            // February.
            if (--m.month < 1) { m.month = 12; --m.year; }
            m.day = DaysIn(m.month, m.year);
        }
        ++offset;
    }
    return m;
}

// Random events of every kind named E00, E01, ... (H00, ... for holidays), their dates mostly
// near the window that starts on today, with start years before, in and after this year.
std::vector<EventRow> RandomEvents(std::mt19937& random, Moment today, const std::string& prefix, int count) {
    // Both bounds can be drawn. The generator is taken by reference, so every draw moves it on:
    // adding or dropping one pick changes all the rows after it for the same seed. What a
    // distribution makes of a seed is up to the standard library, so another library may yield
    // other rows.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // None of these texts holds a capital E or H. ListedOccurrences depends on that, since it
    // takes the first such letter after the date for the start of the name.
    const char* texts[] = {"Birthday", "Wedding Anniversary", "Lunch", "Dentist Appointment", "Car Payment"};
    std::vector<EventRow> rows;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // Two digits make the name exactly three characters long for up to 100 rows, and both
        // ListedOccurrences and the Python script pick out three characters.
        std::snprintf(name, sizeof name, "%s%02d", prefix.c_str(), i);
        EventRow r{name, texts[pick(0, 4)], 0, 0, 0, 0, 0, 0, "", "", ""};
        // A quarter of the rows get a day from the whole of today's year, the rest one from 20
        // days before to 60 days after today. The day stops at 28 so that it exists in any month
        // drawn. This is drawn even for kinds that do not use it.
        const Moment near = pick(0, 3) == 0 ? Moment{today.year, pick(1, 12), pick(1, 28)}
                                            : Shifted(today, pick(-20, 60));
        // The kind follows the row number, not chance, so eight rows in a row cover all eight
        // kinds: 96 rows hold 12 of each, while the 3 holiday rows of the smallest case hold kinds
        // 0, 1 and 2 only.
        switch (r.type = i % 8) {
        case 0:  // Annual; 29 February in every fourth row
            // Annual rows are 0, 8, 16, 24 and so on, so i % 16 == 0 takes every other one of
            // them: rows 0, 16 and 32 fall on 29 February, row 8 on the day drawn above.
            r.month = i % 16 == 0 ? 2 : near.month;
            r.day = i % 16 == 0 ? 29 : near.day;
            // One of the five start years lies three years ahead, so an annual row that has not
            // begun yet is compared too.
            r.startYear = std::vector<int>{0, 1955, 1987, today.year, today.year + 3}[pick(0, 4)];
            break;
        case 1: r.day = pick(0, 31); r.startYear = pick(0, 1) * 2020; break;  // BiMonthly
        case 2: r.day = pick(1, 31); break;                                      // Monthly
        case 3:
        case 6:  // Appointment or a marked one, at times from midnight to a typed 12:30 PM (24)
            r.month = near.month;
            r.day = near.day;
            // About one row in six is dated a year back, to see that a dated event does not come
            // round again as an annual one would.
            r.startYear = pick(0, 5) == 0 ? near.year - 1 : near.year;
            // The field called minutes takes the hour and the one called hours takes the minute,
            // as the ranges 0 to 24 and 0 to 59 show. The fixture rows follow suit: 9, 30 is half
            // past nine.
            r.minutes = pick(0, 24);
            r.hours = pick(0, 59);
            break;
        case 4: r.day = pick(0, 6); break;  // Weekly
        case 5:  // EveryOtherWeek, anchored this year or in an earlier one (rolled over by the list)
            r.month = near.month;
            r.day = near.day;
            r.startYear = today.year - pick(0, 3);
            break;
        case 7:  // NthDayOfMonth of this month or the next, ordinal 1..5 (5 the last)
            // The remainder is taken before adding one, so December goes on to January: 12 % 12 +
            // 1 is 1, and 5 % 12 + 1 is 6.
            r.month = pick(0, 1) == 0 ? today.month : today.month % 12 + 1;
            r.day = pick(0, 6);
            // For this kind the same minutes field carries the ordinal instead of an hour: day 2,
            // month 12 and minutes 3 mean the third Tuesday of December.
            r.minutes = pick(1, 5);
            break;
        }
        rows.push_back(r);
    }
    return rows;
}

// Gives the tests two views of one calendar in the same text form, so that a plain string
// comparison settles whether they agree: ListedOccurrences reduces knot's own list,
// ExpandedOccurrences reduces export.ics. A test must therefore have export.ics in place before it
// asks for the second view.
class CalendarExchangeTest : public KnotProgramTest {
protected:
    // The lines go below the section heading as they are, so each setting has to bring its own
    // line end.
    void Settings(const std::string& lines) {
        std::filesystem::create_directories(config_.path() + "knot");
        WriteFile(config_.iniPath(), "[KNOT]\n" + lines);
    }

    // "MM/DD NAME" for each event line of knot --list, sorted.
    static std::string ListedOccurrences(const std::string& list) {
        std::vector<std::string> lines;
        std::istringstream in(list);
        for (std::string line; std::getline(in, line);) {
            // The search starts behind the five characters of "MM/DD". The length test comes first
            // in the condition below because it guards the look at line[2]; a line with no name,
            // or with one cut short, is passed over rather than reported.
            const std::size_t at = line.find_first_of("EH", 5);
            if (line.size() < 6 || line[2] != '/' || at == std::string::npos || at + 3 > line.size()) continue;
            lines.push_back(line.substr(0, 5) + " " + line.substr(at, 3));
        }
        // Sorting takes the order of the list out of the comparison, and repeats stay in: an event
        // shown twice on one day gives two equal lines and differs from an expansion that has it
        // once. The year is dropped, which is unambiguous while the window is shorter than a year.
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    // The same from the export, expanded by python3-recurring-ical-events over days
    // today .. today + daysAhead, in the local zone.
    std::string ExpandedOccurrences(Moment today, int daysAhead, const std::string& zone) {
        char start[32];
        // The numbers become arguments of a Python call, so they are written without leading
        // zeros: Python 3 rejects 02 as an integer.
        std::snprintf(start, sizeof start, "%d, %d, %d", today.year, today.month, today.day);
        // The end is exclusive, hence daysAhead + 1: 45 days ahead means 46 days with today. Times
        // with a zone are turned into local dates first and then held against the window again,
        // since an event near midnight can move to a neighbouring day. Times without a zone keep
        // their written date. Each summary must hold an E or H name, or the script stops with an
        // error.
        const CommandResult r = RunPython(
            "import datetime, re, icalendar, recurring_ical_events, zoneinfo\n"
            "zone = zoneinfo.ZoneInfo(" + PythonText(zone) + ")\n"
            "cal = icalendar.Calendar.from_ical(open(" + PythonText(program_.file("export.ics")) + ", 'rb').read())\n"
            "first = datetime.date(" + start + ")\n"
            "stop = first + datetime.timedelta(days=" + std::to_string(daysAhead + 1) + ")\n"
            "lines = []\n"
            "for e in recurring_ical_events.of(cal).between(first, stop):\n"
            "    d = e['DTSTART'].dt\n"
            "    if isinstance(d, datetime.datetime):\n"
            "        d = d.astimezone(zone).date() if d.tzinfo else d.date()\n"
            "    if first <= d < stop:\n"
            "        lines.append('%02d/%02d %s' % (d.month, d.day, re.search(r'[EH]\\d\\d', str(e['SUMMARY'])).group(0)))\n"
            "print(''.join(l + '\\n' for l in sorted(lines)), end='')\n");
        return r.out;
    }

    // Drops the property that records when the export was made. All else stays, with the order of
    // the lines and any carriage return before the line feed, so the comparison covers those as
    // well.
    static std::string WithoutStamps(const std::string& calendar) {
        std::string text;
        std::istringstream in(calendar);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("DTSTAMP:", 0) != 0) text += line + "\n";
        }
        return text;
    }

    // Line n of a text, cut before a time ("hh:mm") at its end.
    static std::string Lines(const std::string& text, int n) {
        std::istringstream in(text);
        std::string line;
        for (int i = 0; i <= n; ++i) {
            // Lines are counted from 0. A text with too few lines gives an empty string, which
            // then fails the caller's comparison instead of reading past the end.
            if (!std::getline(in, line)) return "";
        }
        // The six characters removed are a space and "hh:mm". The time depends on the zone, 06:30
        // UTC being 07:30 in Berlin in winter, so cutting it lets one expected text serve several
        // zones. A line ending in 2040-01-01 has a hyphen in that place and stays whole.
        if (line.size() > 6 && line[line.size() - 3] == ':') line.resize(line.size() - 6);
        return line;
    }

    // Joins the table and its memo file, because a write could touch just one of them. Equal
    // strings before and after a run mean that neither file changed by a single byte.
    std::string TableBytes() {
        return ReadFile(program_.file("KNOTAN.dbf")) + "|" + ReadFile(program_.file("KNOTAN.dbt"));
    }
};

// Compares two independent readings of the same random rows: knot's own list, and the export as
// expanded by the Python library. A difference means that the list and the exported rules disagree
// about some day.
TEST_F(CalendarExchangeTest, ExpandedExportHasTheOccurrencesOfTheList) {
    struct Case {
        const char* name;
        Moment today;
        int daysAhead;
        const char* zone;
        unsigned seed;
        int events;  // the list holds at most 997 event lines
    };
    // The windows are placed over awkward dates: 45 days from 20 December 2026 end on 3 February
    // 2027, and 40 days from 10 February 2028 pass the 29th and end on 21 March. The long window
    // has only 20 events because a single weekly row already fills 43 of its lines.
    const std::vector<Case> cases = {
        {"across the year end", {2026, 12, 20}, 45, "UTC", 1, 96},
        {"across the year end, in Berlin", {2026, 12, 28}, 30, "Europe/Berlin", 2, 96},
        {"leap February", {2028, 2, 10}, 40, "UTC", 3, 96},
        {"February of the year before a leap year", {2027, 2, 15}, 38, "America/New_York", 4, 96},
        {"most of a year ahead", {2027, 4, 2}, 300, "UTC", 5, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        // Both tables draw from the same generator, events first, so the holiday rows depend on
        // this order as well as on the seed.
        WriteEventsTable("KNOTAN", RandomEvents(random, c.today, "E", c.events));
        WriteEventsTable("HOLIDAY", RandomEvents(random, c.today, "H", c.events / 6));
        // DaysAhead has to equal the number given to ExpandedOccurrences below, or the two sides
        // would cover different windows.
        Settings("DaysAhead=" + std::to_string(c.daysAhead) + "\nQuoteOn=OFF\n");
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d 09:41:00", c.today.year, c.today.month, c.today.day);

        // The holidays have to be in the export, as the list is searched for H names too. Clock
        // and zone are the same in both runs, since either can move an event to another day.
        const CommandResult exported = Knot("--export-ics " + ShellQuote(program_.file("export.ics")) + " --holidays",
                                            when, c.zone);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const CommandResult list = Knot("--list", when, c.zone);
        ASSERT_EQ(list.exitCode, 0) << list.err;
        ASSERT_EQ(list.err, "");
        const std::string listed = ListedOccurrences(list.out);
        // Guards against an empty success: two empty texts would be equal, so the case has to list
        // more than 20 events before the comparison counts for anything.
        EXPECT_GT(std::count(listed.begin(), listed.end(), '\n'), 20) << list.out;
        EXPECT_EQ(ExpandedOccurrences(c.today, c.daysAhead, c.zone), listed) << list.out;
    }
}

// Rows of the fixture (8 May 2026 is a Friday).
const std::vector<EventRow> Fixture = {
    {"John", "Birthday", 0, 8, 5, 0, 0, 1986, "Likes cake.\r\nAnd tea.", "12 Main St", "555-1234"},
    {"", "Trash Day", 4, 2, 0, 0, 0, 0, "", "", ""},
    {"Dr. Lee", "Dentist Appointment", 3, 8, 5, 9, 30, 2026, "Bring the card.", "", ""},
    {"Honda", "Car Payment", 2, 15, 0, 0, 0, 0, "", "", ""},
    {"", "Pay Day", 5, 3, 1, 0, 0, 2025, "", "", ""},
    {"", "Memorial Day", 7, 1, 5, 5, 0, 0, "", "", ""},
    {"Leap", "Birthday", 0, 29, 2, 0, 0, 1987, "", "", ""},
    {"", "Rent", 1, 0, 0, 0, 0, 0, "", "", ""},
};

// Takes the rows out and in again: export, import into an empty table, import once more, export
// again. Each step leans on the one before it, so their order matters.
TEST_F(CalendarExchangeTest, ImportOfTheExportAddsWhatIsMissingAndNothingTwice) {
    WriteEventsTable("KNOTAN", Fixture);
    const CommandResult exported = Knot("--export-ics " + ShellQuote(program_.file("export.ics")));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, "knot: 8 events written to " + program_.file("export.ics") + "\n");
    EXPECT_EQ(exported.err, "");
    // Taken while the table still holds the original rows; it is the yardstick for the list after
    // the import.
    const CommandResult list = Knot("--list");

    // Into an empty list: every row; the list it shows is the list the table showed.
    WriteEventsTable("KNOTAN", {});
    const CommandResult first = Knot("--import-ics " + ShellQuote(program_.file("export.ics")));
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "knot: 8 events added to KNOTAN, 0 already there; 8 stored exactly, 0 stored differently, 0 skipped\n");
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(Knot("--list").out, list.out);

    // Again: nothing added, the table as it was.
    const std::string before = TableBytes();
    const CommandResult second = Knot("--import-ics " + ShellQuote(program_.file("export.ics")));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The last three numbers sort the events of the file, not the rows written: all 8 are found in
    // the table, so none is added, yet they still count as stored exactly.
    EXPECT_EQ(second.out, "knot: 0 events added to KNOTAN, 8 already there; 8 stored exactly, 0 stored differently, 0 skipped\n");
    EXPECT_EQ(TableBytes(), before);

    // The imported rows export as the first ones did (the same UIDs, dates and rules), here to
    // standard output; only the time stamps of the export may differ.
    const CommandResult again = Knot("--export-ics -");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(WithoutStamps(again.out), WithoutStamps(ReadFile(program_.file("export.ics"))));
}

// Each file is refused for a different reason, and each time the message must be the only output
// and both table files must stay the same. The table starts with rows in it, so a loss would show
// as well as an addition.
TEST_F(CalendarExchangeTest, BadFilesLeaveTheTableAsItWas) {
    WriteEventsTable("KNOTAN", Fixture);
    const std::string good = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:"
                             "20260704\r\nSUMMARY:New\r\nEND:VEVENT\r\n";
    struct Case {
        const char* name;
        std::string file;  // written to bad.ics; empty: no file at all
        std::string message;
    };
    // The size is 52,428,800 bytes. About one random byte in 256 is zero, so there are some
    // 200,000 of them, and the expected message is about these although the file does not begin
    // like a calendar either. The fixed seed gives the same bytes on every run.
    std::string junk(50 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : junk) c = static_cast<char>(random());
    const std::vector<Case> cases = {
        {"no such file", "", "no such file"},
        {"not iCalendar", "Shopping list:\nmilk\n", "it is not an iCalendar file (it does not begin with BEGIN:VCALENDAR)"},
        {"cut short after an event", good, "it is cut short (it does not end with END:VCALENDAR)"},
        {"50 MB of junk", junk, "it is not text (it holds zero bytes)"},
        {"a line of 1 MB", good + "X-JUNK:" + std::string(1 << 20, 'j') + "\r\nEND:VCALENDAR\r\n",
         "line 8 is longer than 131072 bytes"},
    };
    // The case holds its own copy of the bytes by now, so emptying this one does not touch it.
    junk.clear();
    const std::string before = TableBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before has to go first, or the case without a file would find an
        // old one. Removing a file that does not exist is no error here.
        std::filesystem::remove(program_.file("bad.ics"));
        if (!c.file.empty()) WriteFile(program_.file("bad.ics"), c.file);
        const CommandResult r = Knot("--import-ics " + ShellQuote(program_.file("bad.ics")));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "knot: " + program_.file("bad.ics") + ": " + c.message + "; nothing was imported\n");
        EXPECT_EQ(TableBytes(), before);
    }
    std::filesystem::remove(program_.file("bad.ics"));
}

// Another program holding the table's lock keeps the import from writing; it is waited for a
// little while, then the import gives up without a change.
TEST_F(CalendarExchangeTest, ImportDoesNotWriteUnderAnotherProgramsLock) {
    WriteEventsTable("KNOTAN", Fixture);
    ASSERT_EQ(Knot("--export-ics " + ShellQuote(program_.file("export.ics"))).exitCode, 0);
    WriteEventsTable("KNOTAN", {});
    const std::string before = TableBytes();
    // The script locks one byte at offset 0 of the table. It opens the file for writing because an
    // exclusive lock of this kind needs that, and it flushes its message because output to a file
    // is otherwise held back while it sleeps, and the shell below waits for that text.
    WriteFile(program_.file("lock.py"),
              "import fcntl, sys, time\nf = open(" + PythonText(program_.file("KNOTAN.dbf")) + ", 'r+b')\n"
              "fcntl.lockf(f, fcntl.LOCK_EX, 1, 0)\nprint('locked', flush=True)\ntime.sleep(60)\n");
    // The holder keeps the lock until the import has ended, then it is ended in turn.
    const CommandResult r = RunCommand(std::string(Python) + " " + ShellQuote(program_.file("lock.py")) + " > " +
                                       ShellQuote(program_.file("lock.out")) + " & p=$!; until [ -s " +
                                       ShellQuote(program_.file("lock.out")) + " ] || ! kill -0 $p; do sleep 0.05; done; " +
                                       "TZ=UTC " + OnDay("2026-05-08 09:41:00") + ShellQuote(program_.file("knot")) +
                                       " --import-ics " + ShellQuote(program_.file("export.ics")) + "; s=$?; kill $p; wait $p 2>/dev/null; exit $s");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "knot: " + program_.file("export.ics") +
                         ": the events table is in use by another program; no event was added\n");
    EXPECT_EQ(TableBytes(), before);
}

// Two exit codes are kept apart: 2 for a command line that makes no sense, 1 for a sound request
// that could not be carried out, such as a missing directory.
TEST_F(CalendarExchangeTest, CommandLineOfTheExchange) {
    WriteEventsTable("KNOTAN", Fixture);
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string err;
    };
    // File names are quoted for the shell in the arguments but appear bare in the expected
    // messages, because the shell removes the quotes before knot sees them.
    const std::vector<Case> cases = {
        {"export without a file", "--export-ics", 2, "knot: --export-ics needs a file name (try 'knot --help')\n"},
        {"import without a file", "--import-ics", 2, "knot: --import-ics needs a file name (try 'knot --help')\n"},
        {"holidays without export", "--list --holidays", 2, "knot: --holidays works with --export-ics (try 'knot --help')\n"},
        {"two at a time", "--list --export-ics -", 2,
         "knot: --list, --print, --export-ics, --import-ics, --import-vcard, --sync-vdir and --notify go one at a time (try 'knot --help')\n"},
        {"into a missing directory", "--export-ics " + ShellQuote(program_.file("no/such/dir.ics")), 1,
         "knot: cannot write " + program_.file("no/such/dir.ics") + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r = Knot(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_NE(Knot("--help").out.find("--export-ics FILE"), std::string::npos);
}

// The export is written as the rows are read, beside its file: one that cannot be finished (a
// file-size limit) leaves the earlier file as it was and nothing beside it.
TEST_F(CalendarExchangeTest, AnExportThatCannotBeFinishedLeavesTheEarlierFile) {
    std::vector<EventRow> many;
    // The day runs from 1 to 28 and so exists in each month. Two hundred events are meant to
    // outgrow the limit set below; with far fewer rows the export would finish and the test would
    // lose its point.
    for (int i = 0; i < 200; ++i) many.push_back({"P" + std::to_string(i), "Birthday", 0, 1 + i % 28, 1 + i % 12, 0, 0, 1990, ""});
    WriteEventsTable("KNOTAN", many);
    WriteFile(program_.file("cal.ics"), "an earlier file");
    // The limit counts blocks, whose size depends on the shell: 16 are 8 KiB at 512 bytes and 16
    // KiB at 1024. Going past it raises SIGXFSZ, which ends a process by default, so the expected
    // message and exit code 1 also require that knot outlives the signal and sees the failed
    // write.
    const CommandResult r = RunCommand("ulimit -S -f 16; TZ=UTC " + OnDay("2026-05-08 09:41:00") +
                                       ShellQuote(program_.file("knot")) + " --export-ics " +
                                       ShellQuote(program_.file("cal.ics")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "knot: cannot write " + program_.file("cal.ics") + ": File too large\n");
    EXPECT_EQ(ReadFile(program_.file("cal.ics")), "an earlier file");
    // Looks for leftovers by the ".tmp" in their names. If the temporary file is ever named
    // otherwise, this check has to follow.
    for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// calcurse, another calendar program, reads the export without a complaint and shows the events
// on the days knot lists them.
TEST_F(CalendarExchangeTest, CalcurseImportsTheExport) {
    WriteEventsTable("KNOTAN", Fixture);
    Settings("DaysAhead=40\nQuoteOn=OFF\n");
    ASSERT_EQ(Knot("--export-ics " + ShellQuote(program_.file("export.ics"))).exitCode, 0);
    // Home, configuration and data all lie in the test's own directory, so calcurse neither reads
    // nor changes the calendar of whoever runs the tests.
    const std::string calcurse = "HOME=" + ShellQuote(program_.path()) + " TZ=UTC calcurse -C " +
                                 ShellQuote(program_.file("cc")) + " -D " + ShellQuote(program_.file("cc")) + " ";
    std::filesystem::create_directories(program_.file("cc"));
    const CommandResult imported = RunCommand(calcurse + "-i " + ShellQuote(program_.file("export.ics")));
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Only the dentist row has a time and counts as an appointment; the other seven fixture rows
    // are whole-day events.
    EXPECT_NE(imported.out.find("1 app / 7 events / 0 todos / 0 skipped"), std::string::npos) << imported.out;
    EXPECT_EQ(imported.err, "");

    // "MM/DD summary" of calcurse's days from today on, against knot's lines without years.
    const CommandResult query = RunCommand(calcurse + "-Q --from 05/08/2026 --days 41");
    std::vector<std::string> shown;
    std::string day;
    std::istringstream in(query.out);
    for (std::string line; std::getline(in, line);) {
        // A heading such as "05/08/26:" is nine characters long and sets the day for the lines
        // below it until the next heading. Titles follow either " * " or a tab; lines of any other
        // shape are dropped.
        if (line.size() == 9 && line[8] == ':') day = line.substr(0, 5);
        else if (line.rfind(" * ", 0) == 0) shown.push_back(day + "  " + line.substr(3));
        else if (line.rfind("\t", 0) == 0) shown.push_back(day + "  " + line.substr(1));
    }
    std::vector<std::string> listed;
    std::istringstream list(Knot("--list").out);
    for (std::string line; std::getline(list, line);) {
        if (line.size() < 7 || line[2] != '/') continue;
        const std::size_t text = line.find("  ");
        std::string description = line.substr(text + 2);
        // knot counts the years of a birthday; a calendar shows the title.
        const std::size_t ordinal = description.find("'s 40th ");
        // Skips the three characters of "'s " and erases the five of "40th ", so "John's 40th
        // Birthday" becomes "John's Birthday". The 40 is 2026 less the fixture's 1986, so a change
        // to either year must be made here too.
        if (ordinal != std::string::npos) description.erase(ordinal + 3, 5);
        listed.push_back(line.substr(0, 5) + "  " + description);
    }
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(shown, listed) << query.out;
}

// A calendar of another program, imported: the list shows what the expander shows of it, for
// the repeating events, the timed ones and the single days; what is said of the events (a time
// and an end knot cannot hold, a day that has passed) does not change the days listed here.
TEST_F(CalendarExchangeTest, ImportedCalendarListsWhatTheExpanderShows) {
    // Several dates depend on the zone. E09, at 23:00 in New York on 31 December, is 1 January in
    // UTC and Berlin but still the 31st in Los Angeles. E10 is 1 March in UTC and 29 February in
    // Los Angeles, where E03 also moves back a day. E11 names no zone and keeps its date. E05
    // starts on a Friday its rule does not name, so its Saturdays count from 6 January 2024 and
    // its Tuesdays from the 16th.
    const std::string events[] = {
        "SUMMARY:E01 Club\r\nDTSTART;VALUE=DATE:20250114\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n",
        "SUMMARY:E02 Clocks\r\nDTSTART;VALUE=DATE:20200329\r\nRRULE:FREQ=YEARLY;BYMONTH=3,10,12;BYDAY=-1SU\r\n",
        "SUMMARY:E03 Run\r\nDTSTART:20260105T063000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n",
        "SUMMARY:E04 Pay\r\nDTSTART;VALUE=DATE:18991229\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n",
        "SUMMARY:E05 Chess\r\nDTSTART;VALUE=DATE:20240105\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SA\r\n",
        "SUMMARY:E06 Bills\r\nDTSTART;VALUE=DATE:20240131\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31,10\r\n",
        "SUMMARY:E07 Leap\r\nDTSTART;VALUE=DATE:20040229\r\nRRULE:FREQ=YEARLY\r\n",
        "SUMMARY:E08 Pay\r\nDTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15;UNTIL=20400101\r\n",
        "SUMMARY:E09 Flight\r\nDTSTART;TZID=America/New_York:20271231T230000\r\n",
        "SUMMARY:E10 Call\r\nDTSTART:20280301T013000Z\r\n",
        "SUMMARY:E11 Dinner\r\nDTSTART:20280214T190000\r\n",
        "SUMMARY:E12 Fair\r\nDTSTART;VALUE=DATE:20280110\r\nDTEND;VALUE=DATE:20280111\r\n",
        "SUMMARY:E13 Trip\r\nDTSTART;VALUE=DATE:20271224\r\n",
        "SUMMARY:E14 Past\r\nDTSTART;VALUE=DATE:20270101\r\n",
    };
    std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n";
    int uid = 0;
    for (const std::string& e : events) {
        calendar += "BEGIN:VEVENT\r\nUID:" + std::to_string(++uid) + "@other\r\nDTSTAMP:20250101T000000Z\r\n" + e +
                    "END:VEVENT\r\n";
    }
    // Goes under the name export.ics, though it is an input here, because ExpandedOccurrences
    // reads that file.
    WriteFile(program_.file("export.ics"), calendar + "END:VCALENDAR\r\n");
    // From before the year end to past the leap day of 2028.
    Settings("DaysAhead=75\nQuoteOn=OFF\n");
    for (const char* zone : {"UTC", "Europe/Berlin", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        // Emptied for each zone, as the imported times are stored as local ones and the next zone
        // needs its own.
        WriteEventsTable("KNOTAN", {});
        const CommandResult imported = Knot("--import-ics " + ShellQuote(program_.file("export.ics")),
                                            "2027-12-20 09:41:00", zone);
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        // One event can need several rows, hence 30 rows from 13 events. The last three numbers
        // add up to the 14 events of the file: 11, 2 and 1.
        EXPECT_EQ(imported.out, "knot: 30 events added to KNOTAN, 0 already there; 11 stored exactly, 2 stored differently, 1 skipped\n");
        EXPECT_EQ(Lines(imported.err, 0), "knot: 'E03 Run': repeats without its time");
        EXPECT_EQ(Lines(imported.err, 1), "knot: 'E08 Pay': repeats without its end 2040-01-01");
        EXPECT_EQ(Lines(imported.err, 2), "knot: 'E14 Past' is not imported: it was on 2027-01-01");
        const std::string listed = ListedOccurrences(Knot("--list", "2027-12-20 09:41:00", zone).out);
        EXPECT_GT(std::count(listed.begin(), listed.end(), '\n'), 40) << listed;
        EXPECT_EQ(ExpandedOccurrences({2027, 12, 20}, 75, zone), listed);
    }
}

// The nth weekday of the viewed month once it has passed is not listed on a day of this year:
// within the window its next occurrence, if any, is in the next year.
TEST_F(CalendarExchangeTest, PassedNthWeekdayOfTheViewedMonth) {
    WriteEventsTable("KNOTAN", {{"E01", "Club Night", 7, 2, 12, 3, 0, 0, "", "", ""}});  // third Tuesday of December
    Settings("DaysAhead=45\nQuoteOn=OFF\n");
    ASSERT_EQ(Knot("--export-ics " + ShellQuote(program_.file("export.ics")), "2026-12-20 09:41:00").exitCode, 0);
    const std::string listed = ListedOccurrences(Knot("--list", "2026-12-20 09:41:00").out);
    EXPECT_EQ(ExpandedOccurrences({2026, 12, 20}, 45, "UTC"), listed);
}

// A calendar of one VEVENT or more, as another program writes it.
std::string Calendar(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Calendar 1.0//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// The date is written as YYYYMMDD. With neither an end nor a rule the event covers that one day
// and does not repeat, which is how holiday calendars list each year separately.
std::string Holiday(const std::string& uid, const std::string& date, const std::string& summary) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:" + date +
           "\r\nSUMMARY:" + summary + "\r\nCATEGORIES:Holidays\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
}

// What the holiday table holds is not added to the events list: knot's own --holidays export,
// and the same holidays from a published holiday calendar of single days.
TEST_F(CalendarExchangeTest, HolidaysAreNotAddedAgain) {
    WriteEventsTable("HOLIDAY", {{"", "Christmas Day", 0, 25, 12, 0, 0, 0, ""},
                                 {"", "Thanksgiving", 7, 4, 11, 4, 0, 0, ""},
                                 {"", "Memorial Day", 7, 1, 5, 5, 0, 0, ""}});
    WriteEventsTable("KNOTAN", Fixture);
    ASSERT_EQ(Knot("--export-ics " + ShellQuote(program_.file("export.ics")) + " --holidays").exitCode, 0);
    const std::string before = TableBytes();
    const CommandResult own = Knot("--import-ics " + ShellQuote(program_.file("export.ics")));
    EXPECT_EQ(own.exitCode, 0) << own.err;
    // The 11 are the 8 fixture rows and the 3 holidays. Memorial Day is in both tables and so
    // comes twice in the export.
    EXPECT_EQ(own.out, "knot: 0 events added to KNOTAN, 11 already there; 11 stored exactly, 0 stored differently, 0 skipped\n");
    EXPECT_EQ(TableBytes(), before);

    WriteFile(program_.file("holidays.ics"),
              Calendar(Holiday("h1", "20230409", "Easter Sunday") + Holiday("h2", "20261126", "Thanksgiving") +
                       Holiday("h3", "20261225", "Christmas Day") + Holiday("h4", "20271225", "Christmas Day") +
                       Holiday("h5", "20260525", "Memorial Day") + Holiday("h6", "20260907", "Labor Day") +
                       Holiday("h7", "20260704", "independence day")));
    const CommandResult foreign = Knot("--import-ics " + ShellQuote(program_.file("holidays.ics")));
    EXPECT_EQ(foreign.exitCode, 0) << foreign.err;
    EXPECT_EQ(foreign.err, "knot: 'Easter Sunday' is not imported: it was on 2023-04-09\n");
    // Seven events come in. Thanksgiving, both Christmas Days and Memorial Day match the holiday
    // rows although their UIDs are foreign, so the day and the title have to be what counts. Labor
    // Day and independence day are new, and Easter 2023 has passed.
    EXPECT_EQ(foreign.out, "knot: 2 events added to KNOTAN, 4 already there; 6 stored exactly, 0 stored differently, 1 skipped\n");
    // Labor Day and Independence Day are listed once, on their days only, as appointments.
    Settings("DaysAhead=120\nQuoteOn=OFF\n");
    const std::string list = Knot("--list").out;
    EXPECT_NE(list.find("07/04"), std::string::npos) << list;
    // First and last position are the same only if the title does not occur twice. The line after
    // this one looks at a window that holds 4 July 2027 and expects nothing there, so the day was
    // stored as a single date and not as a yearly event.
    EXPECT_EQ(list.find("independence day"), list.rfind("independence day")) << list;
    EXPECT_EQ(Knot("--list", "2027-07-01 09:41:00").out.find("independence day"), std::string::npos);
    const CommandResult again = Knot("--import-ics " + ShellQuote(program_.file("holidays.ics")));
    // The two events added before now count as already there, 4 + 2 = 6, while the passed Easter
    // is skipped again.
    EXPECT_EQ(again.out, "knot: 0 events added to KNOTAN, 6 already there; 6 stored exactly, 0 stored differently, 1 skipped\n");
}

// An invitation from another time zone, with its own VTIMEZONE, attendees and an alarm: stored
// at the local time; the same invitation again, written in UTC, or imported under another
// zone, adds nothing.
TEST_F(CalendarExchangeTest, AnInvitationIsAddedOnceWhateverTheZone) {
    // The zone's name is not one from the usual zone database, but the file describes its offsets
    // itself: daylight time from the second Sunday of March to the first of November, four hours
    // behind UTC.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Eastern Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T020000\r\n"
        "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
        "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    // Left open on purpose: each file adds its own start and the END:VEVENT. UID and texts are
    // thus the same in both files and only the way the time is written differs. The doubled
    // backslash puts "\," into the file, which iCalendar reads as a plain comma.
    const std::string event =
        "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E008@example.com\r\nDTSTAMP:20260501T120000Z\r\n"
        "ORGANIZER;CN=Pat Boss:mailto:pat@example.com\r\n"
        "ATTENDEE;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE;CN=Me:mailto:me@example.com\r\n"
        "SUMMARY:Budget Review\r\nLOCATION:Room 4B\\, 2nd floor\r\nDESCRIPTION:Bring the figures.\r\n";
    WriteFile(program_.file("invite.ics"),
              Calendar(zone + event + "DTSTART;TZID=Eastern Standard Time:20260520T100000\r\n"
                                      "DTEND;TZID=Eastern Standard Time:20260520T110000\r\n"
                                      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Reminder\r\n"
                                      "END:VALARM\r\nEND:VEVENT\r\n"));
    // The same moment as in the invitation: 10:00 at four hours behind UTC is 14:00 UTC.
    WriteFile(program_.file("utc.ics"), Calendar(event + "DTSTART:20260520T140000Z\r\nEND:VEVENT\r\n"));
    WriteEventsTable("KNOTAN", {});
    const CommandResult first = Knot("--import-ics " + ShellQuote(program_.file("invite.ics")), "2026-05-08 09:41:00",
                                     "Europe/Berlin");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, "knot: 1 event added to KNOTAN, 0 already there; 1 stored exactly, 0 stored differently, 0 skipped\n");
    // In Berlin, two hours ahead in May, 14:00 UTC is stored as 16 and 0. The place is added below
    // the description, and the alarm's own description, "Reminder", must not get into the row.
    EXPECT_EQ(TableRowsOf(program_.file("KNOTAN.dbf")),
              "|Budget Review|3|20|5|16|0|2026|Bring the figures.\r\nLocation: Room 4B, 2nd floor\n");
    const std::string before = TableBytes();
    // The row holds Berlin's 16:00, while the same invitation falls at 07:00 in Los Angeles and
    // 19:30 in Kolkata. Comparing local times alone would therefore add it a second time.
    for (const char* zoneName : {"Europe/Berlin", "UTC", "America/Los_Angeles", "Asia/Kolkata"}) {
        SCOPED_TRACE(zoneName);
        for (const char* file : {"invite.ics", "utc.ics"}) {
            const CommandResult again = Knot("--import-ics " + ShellQuote(program_.file(file)), "2026-05-08 09:41:00",
                                             zoneName);
            EXPECT_EQ(again.out,
                      "knot: 0 events added to KNOTAN, 1 already there; 1 stored exactly, 0 stored differently, 0 skipped\n");
        }
    }
    EXPECT_EQ(TableBytes(), before);
}

// Files made to keep libical busy: time zones that change their clocks every hour, minute or
// second, huge counts and long lists. Each import ends within a few seconds (the harness kills
// it after 10 seconds, which fails the case) with a clear outcome.
TEST_F(CalendarExchangeTest, NoFileKeepsTheImportBusy) {
    // The given rule drives only the standard-time half; the daylight half stays an ordinary
    // yearly one. A refusal can thus be traced to the rule under test.
    auto zoneOf = [](const std::string& rule, const std::string& start = "16010101T020000") {
        return "BEGIN:VTIMEZONE\r\nTZID:Spin\r\nBEGIN:STANDARD\r\nDTSTART:" + start +
               "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nRRULE:" + rule +
               "\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0000\r\n"
               "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    };
    // The event takes its time from the zone Spin, so the import has a reason to work out that
    // zone's changes.
    const std::string timed = "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;TZID=Spin:20260601T090000\r\nSUMMARY:Spin\r\nEND:VEVENT\r\n";
    std::string exdates;
    // Two dates take turns, the later one first, until each is there 30,000 times. The expected
    // message names both in order of date, and each just once at its start.
    for (int i = 0; i < 60000; ++i) exdates += "EXDATE;VALUE=DATE:2027" + std::string(i % 2 ? "0105" : "0112") + "\r\n";
    struct Case {
        const char* name;
        std::string calendar;
        int exitCode;
        std::string err;  // its first line
    };
    // A yearly frequency is not enough for a zone: ten days by BYYEARDAY make ten changes a year
    // and are refused too. For 'Long' the 20,000th Monday comes 19,999 weeks, or 139,993 days,
    // after 1 January 1900, which is about 383.3 years and leads to April 2283. A thousand million
    // weeks are some 19 million years, so there the count is named instead of a date.
    const std::vector<Case> cases = {
        {"a zone changing hourly", Calendar(zoneOf("FREQ=HOURLY") + timed), 1,
         "its time zone 'Spin' changes its time by the rule FREQ=HOURLY, not once a year"},
        {"a zone changing every minute", Calendar(zoneOf("FREQ=MINUTELY;INTERVAL=1") + timed), 1,
         "its time zone 'Spin' changes its time by the rule FREQ=MINUTELY, not once a year"},
        {"a zone changing every second", Calendar(zoneOf("FREQ=SECONDLY") + timed), 1,
         "its time zone 'Spin' changes its time by the rule FREQ=SECONDLY, not once a year"},
        {"a zone changing daily", Calendar(zoneOf("FREQ=DAILY") + timed), 1,
         "its time zone 'Spin' changes its time by the rule FREQ=DAILY, not once a year"},
        {"a yearly zone rule on every day of the year", Calendar(zoneOf("FREQ=YEARLY;BYYEARDAY=1,2,3,4,5,6,7,8,9,10") + timed),
         1, "its time zone 'Spin' changes its time by the rule FREQ=YEARLY;BYYEARDAY=1,2,3,4,5,6,7,8,9,10, not once a year"},
        {"a sound zone from the year 1 and an event in the year 9999",
         Calendar(zoneOf("FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "00010101T020000") +
                  "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;TZID=Spin:99991201T090000\r\nSUMMARY:Far\r\nEND:VEVENT\r\n"),
         0, ""},
        {"a count of a thousand million", Calendar("BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:00010101\r\n"
                                                   "RRULE:FREQ=WEEKLY;COUNT=1000000000\r\nSUMMARY:Many\r\nEND:VEVENT\r\n"),
         0, "knot: 'Many': repeats without its end after 1000000000 times"},
        {"a count that runs for 20,000 weeks", Calendar("BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:19000101\r\n"
                                                       "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=20000\r\nSUMMARY:Long\r\nEND:VEVENT\r\n"),
         0, "knot: 'Long': repeats without its end 2283-04-"},
        {"a rule of 30 February", Calendar("BEGIN:VEVENT\r\nUID:5\r\nDTSTART;VALUE=DATE:20260101\r\n"
                                           "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30;COUNT=5\r\nSUMMARY:Never\r\nEND:VEVENT\r\n"),
         0, "knot: 'Never' is not imported: its rule FREQ=YEARLY;COUNT=5;BYMONTHDAY=30;BYMONTH=2 is not one knot can hold"},
        {"60,000 excepted days", Calendar("BEGIN:VEVENT\r\nUID:6\r\nDTSTART;VALUE=DATE:20260105\r\n"
                                          "RRULE:FREQ=WEEKLY\r\n" + exdates + "SUMMARY:Skips\r\nEND:VEVENT\r\n"),
         0, "knot: 'Skips': listed also on the days it leaves out, 2027-01-05, 2027-01-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEventsTable("KNOTAN", {});
        WriteFile(program_.file("spin.ics"), c.calendar);
        // KILL cannot be caught or put off by a busy program. After it, timeout returns 137, which
        // is neither of the expected codes 0 and 1, so a run that hangs fails the case.
        const CommandResult r = RunCommand("TZ=Europe/Berlin " + OnDay("2026-05-08 09:41:00") + "timeout -s KILL 10 " +
                                           ShellQuote(program_.file("knot")) + " --import-ics " +
                                           ShellQuote(program_.file("spin.ics")));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        // A refused file must give exactly this line. For an accepted one the expected text is
        // compared only with the start of the line, which allows "2283-04-" to leave the day open;
        // an empty text there matches whatever was printed, so that case rests on its exit code.
        if (c.exitCode == 1) EXPECT_EQ(first, "knot: " + program_.file("spin.ics") + ": " + c.err + "; nothing was imported");
        else EXPECT_EQ(first.substr(0, c.err.size()), c.err);
    }
}

}  // namespace
