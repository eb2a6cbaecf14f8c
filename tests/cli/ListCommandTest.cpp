// Black-box tests of knot --list: a copy of the program in a temporary program directory, tables
// written by python3-dbf, the clock set with faketime; and the command line's errors.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace clitest;
using namespace testsupport;

namespace {

// Runs knot as a separate program against tables and settings put down beforehand, then compares
// its exit status, both output streams and the files it leaves. A test writes KNOTAN, HOLIDAY or
// KNOTQ into program_ and settings into config_, then calls Knot(), which sets the clock to 8 May
// 2026, 09:41 UTC unless given another time. What a run did to the rows is read back by python,
// not by knot. A run can change both rows and settings, so loops over cases clear what an earlier
// round left where the next one depends on it. GoogleTest builds a new fixture for each test, so
// nothing passes between tests.
class ListCommandTest : public KnotProgramTest {
protected:
    // Writes many Annual rows (event "Dinner") on the days after 1 January, in python.
    void WriteManyAnnualRows(int count) {
        // The loop runs inside one python script, which spares a script line for each row. Row i
        // falls on 2 January 2026 plus i % 364 days: i = 0 gives 2 January, i = 363 gives 31
        // December and i = 364 is back at 2 January. 1 January thus has no row whatever the count.
        RunPython("import dbf, datetime\nt = dbf.Table(" + PythonText(program_.file("KNOTAN")) + ", " +
                  PythonText(EventColumns) + ", dbf_type='db3')\nt.open(dbf.READ_WRITE)\n"
                  "for i in range(" + std::to_string(count) + "):\n"
                  "    d = datetime.date(2026, 1, 2) + datetime.timedelta(days=i % 364)\n"
                  "    t.append(('Row %d' % i, '', '', '', '', 'Dinner', 0, d.day, d.month, 0, 0, 0, ''))\n"
                  "t.close()\n");
    }

    // Makes KNOTQ with its single QUOTE column, one row for each string in the given order, which
    // is the order qtNum counts in. Unlike WriteEventsTable it does not remove an earlier table
    // first; a caller that writes quotations repeatedly does that itself.
    void WriteQuotes(const std::vector<std::string>& quotes) {
        std::string script = "import dbf\nt = dbf.Table(" + PythonText(program_.file("KNOTQ")) +
                             ", 'QUOTE C(100)', dbf_type='db3')\nt.open(dbf.READ_WRITE)\n";
        // The comma before the closing bracket makes a python tuple of one value; without it
        // append would be handed a bare string.
        for (const std::string& q : quotes) script += "t.append((" + PythonText(q) + ",))\n";
        RunPython(script + "t.close()\n");
    }

    // TYPE DAY MONTH STARTYR and the notes of every row of KNOTAN, read back by python3-dbf.
    std::string ReadBackEvents() {
        // print puts a blank between its values, so a row with empty notes still ends in one:
        // John's row reads back as "0 8 5 1986 " with the blank before the newline. The expected
        // strings in the tests have to keep these blanks.
        const CommandResult r = RunPython(
            "import dbf\nt = dbf.Table(" + PythonText(program_.file("KNOTAN")) + ")\nt.open()\n"
            "for r in t:\n"
            "    print(int(r.type), int(r.day), int(r.month), int(r.startyr), (r.notes or '').strip())\n"
            "t.close()\n");
        return r.out;
    }

    // Appends one line to the settings file, starting it with the [KNOT] section if there is none
    // yet. An existing key is not replaced: setting the same key twice leaves two lines, so tests
    // that loop over settings delete the file first. The new line belongs to whichever section
    // comes last in the file.
    void Setting(const std::string& key, const std::string& value) {
        std::string text = Exists(config_.iniPath()) ? ReadFile(config_.iniPath()) : "[KNOT]\n";
        std::filesystem::create_directories(config_.path() + "knot");
        WriteFile(config_.iniPath(), text + key + "=" + value + "\n");
    }
};

// Rows of the main fixture (8 May 2026 is a Friday).
const std::vector<EventRow> FixtureEvents = {
    {"John", "Birthday", 0, 8, 5, 0, 0, 1986, ""},
    {"", "Trash Day", 4, 2, 0, 0, 0, 0, ""},                               // Tuesdays
    {"Dr. Lee", "Dentist Appointment", 3, 8, 5, 9, 30, 2026, "Bring the card."},
    {"Honda", "Car Payment", 2, 15, 0, 0, 0, 0, ""},
    {"", "Pay Day", 5, 3, 1, 0, 0, 2025, ""},                              // Friday 3 January 2025
    {"", "Memorial Day", 7, 1, 5, 5, 0, 0, ""},                            // last Monday of May
    {"Ann", "Old Appointment", 3, 9, 5, 10, 0, 2025, ""},
};
// In a TYPE 7 row the day column holds the weekday, 0 for Sunday, and the minutes column says
// which one of the month. Here 0, 5, 2 is the second Sunday of May, 10 May in 2026. Memorial Day
// above has 1, 5, 5: May 2026 has only four Mondays, and 5 takes the last, the 25th.
const std::vector<EventRow> FixtureHolidays = {{"", "Mother's Day", 7, 0, 5, 2, 0, 0, ""}};

// The list for the two fixtures on 8 May 2026, without the date line and quotation, which the
// tests put in front. The window runs to 29 May. Pay Day comes every 14 days from 3 January 2025;
// 8 May 2026 is 490 days on, 35 whole cycles, so it falls today and on the 22nd, while 5 June is
// outside. John's 40th is 2026 less 1986. The appointment of May 2025 does not appear.
constexpr const char* FixtureList =
    "***   TODAY   ***\n"
    "05/08  John's 40th Birthday\n"
    "05/08 09:30am  Dr. Lee Dentist Appointment\n"
    "05/08  Pay Day\n"
    "\n"
    "***   Coming In The Next 21 days... ***\n"
    "05/10  Mother's Day\n"
    "05/12  Trash Day\n"
    "05/15  Honda Car Payment\n"
    "05/19  Trash Day\n"
    "05/22  Pay Day\n"
    "05/25  Memorial Day\n"
    "05/26  Trash Day\n";

TEST_F(ListCommandTest, PrintsTheListAsTheWindowShowsIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        std::string expected;
    };
    // With no setting the first quotation is shown, qtNum counts from 1, and a number beyond the
    // two rows drops the quotation line without an error. The lower-case "on" shows that the value
    // of QuoteOn is compared with its case.
    const std::vector<Case> cases = {
        {"defaults", {}, std::string("Friday, 05/08/2026  09:41am\nFirst quote. - Someone\n") + FixtureList},
        {"second quotation", {{"qtNum", "2"}}, std::string("Friday, 05/08/2026  09:41am\nSecond. - Another\n") + FixtureList},
        {"quotations off unless exactly ON", {{"QuoteOn", "on"}}, std::string("Friday, 05/08/2026  09:41am\n") + FixtureList},
        {"quotation number past the table", {{"qtNum", "7"}}, std::string("Friday, 05/08/2026  09:41am\n") + FixtureList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting only appends, and the run before wrote to this file too, so each case begins
        // without one.
        std::filesystem::remove(config_.iniPath());
        for (const auto& [key, value] : c.settings) Setting(key, value);
        // Written again for each case because --list changes the table it reads: it marks today's
        // appointment and moves Pay Day into the current year.
        WriteEventsTable("KNOTAN", FixtureEvents);
        WriteEventsTable("HOLIDAY", FixtureHolidays);
        // The leading blanks and the line end are in the first quotation on purpose: the expected
        // text has neither, so knot must strip both ends before printing.
        WriteQuotes({"   First quote. - Someone\r\n", "Second. - Another"});
        // The faked clock starts at 09:41:00 and runs on, so knot has a full minute to reach its
        // date line before the expected 09:41am would become 09:42am.
        const CommandResult r = Knot("--list");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.expected);
        for (const char* ext : {".dbf", ".dbt"}) {
            std::filesystem::remove(program_.file("KNOTAN") + ext);
            std::filesystem::remove(program_.file("HOLIDAY") + ext);
        }
        // WriteEventsTable clears its own old files, but WriteQuotes does not, so the quotations
        // are removed here.
        std::filesystem::remove(program_.file("KNOTQ.dbf"));
    }
}

TEST_F(ListCommandTest, EightBitTablesOfAnOlderProgramAreListedAndExportedAsUtf8) {
    // Windows-1252 bytes, as an older program stored them: names, notes and a quotation.
    RunPython("import dbf\nt = dbf.Table(" + PythonText(program_.file("KNOTAN")) + ", " + PythonText(EventColumns) +
              ", dbf_type='db3', codepage='cp1252')\nt.open(dbf.READ_WRITE)\n"
              "t.append(('Ren\\xe9e M\\xfcller', '', '', '', '', 'Birthday', 0, 8, 5, 0, 0, 1986, "
              "'Caf\\xe9 \\u20ac5 \\u201cnoon\\u201d'))\n"
              "t.close()\n"
              "q = dbf.Table(" + PythonText(program_.file("KNOTQ")) +
              ", 'QUOTE C(100)', dbf_type='db3', codepage='cp1252')\nq.open(dbf.READ_WRITE)\n"
              "q.append(('Gr\\xfc\\xdfe. - G\\xf6the',))\nq.close()\n");
    const std::string stored = ReadFile(program_.file("KNOTAN.dbf"));
    // Checks the fixture before knot runs: were the table already UTF-8, the rest would pass
    // without any conversion. The literal is split after \xe9 because a C++ hex escape takes as
    // many hex digits as follow, so the "e" of the name would be read as part of the number.
    // Python's \x takes exactly two digits, so the script above needs no split.
    ASSERT_NE(stored.find("Ren\xe9" "e M\xfc" "ller"), std::string::npos) << "the fixture holds 8-bit text";

    const CommandResult list = Knot("--list");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "Friday, 05/08/2026  09:41am\nGr\u00fc\u00dfe. - G\u00f6the\n***   TODAY   ***\n"
                        "05/08  Ren\u00e9e M\u00fcller's 40th Birthday\n\n"
                        "***   Nothing Coming In The Next 21 Days... ***\n");

    // The file name "-" sends the calendar to standard output, where its text can be searched. The
    // notes are checked here because --list does not print them.
    const CommandResult exported = Knot("--export-ics -");
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("SUMMARY:Ren\u00e9e M\u00fcller's Birthday"), std::string::npos) << exported.out;
    EXPECT_NE(exported.out.find("Caf\u00e9 \u20ac5 \u201cnoon\u201d"), std::string::npos) << exported.out;
}

TEST_F(ListCommandTest, EightBitTextIsReadInTheCodePageTheTableNames) {
    // python3-dbf writes the code page into the header (byte 29): 437, 852 and 850 as DOS
    // programs stored them, events and quotations. Today's appointment is marked by the list, so
    // knot rewrites its row: in UTF-8.
    struct Case {
        const char* codepage;
        const char* name;      // as python writes it
        const char* expected;  // as knot lists it
    };
    const Case cases[] = {
        {"cp437", "Dr. M\\xfcller", "Dr. M\u00fcller"},
        {"cp852", "Pan Dvo\\u0159\\xe1k", "Pan Dvo\u0159\u00e1k"},
        {"cp850", "Jo\\xe3o", "Jo\u00e3o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage);
        // The run of the round before has rewritten a row in UTF-8, so the next code page needs a
        // table of its own from the start.
        for (const char* ext : {".dbf", ".dbt"}) std::filesystem::remove(program_.file("KNOTAN") + ext);
        RunPython("import dbf\nt = dbf.Table(" + PythonText(program_.file("KNOTAN")) + ", " + PythonText(EventColumns) +
                  ", dbf_type='db3', codepage='" + c.codepage + "')\nt.open(dbf.READ_WRITE)\n"
                  "t.append(('" + c.name + "', '', '', '', '', 'Checkup', 3, 8, 5, 10, 0, 2026, '" + c.name + "'))\n"
                  "t.append(('" + c.name + "', '', '', '', '', 'Birthday', 0, 9, 5, 0, 0, 0, ''))\n"
                  "t.close()\n"
                  "q = dbf.Table(" + PythonText(program_.file("KNOTQ")) + ", 'QUOTE C(100)', dbf_type='db3', codepage='" +
                  c.codepage + "')\nq.open(dbf.READ_WRITE)\nq.append(('" + c.name + " said so.',))\nq.close()\n");
        const std::string stored = ReadFile(program_.file("KNOTAN.dbf"));
        // The UTF-8 form must be missing before the run. Only then does finding it in the table
        // afterwards show that knot wrote it.
        ASSERT_EQ(stored.find(c.expected), std::string::npos) << "the fixture holds 8-bit text";

        const CommandResult list = Knot("--list");
        EXPECT_EQ(list.exitCode, 0) << list.err;
        EXPECT_NE(list.out.find(std::string("05/08 10:00am  ") + c.expected + " Checkup"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find(std::string("05/09  ") + c.expected + "'s Birthday"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find(std::string("\n") + c.expected + " said so.\n"), std::string::npos) << list.out;
        // The notes belong to the appointment row that --list has just rewritten, while the header
        // still names the old code page. The export therefore has to recognise UTF-8 text in a
        // table marked as 8-bit.
        const CommandResult exported = Knot("--export-ics -");
        EXPECT_NE(exported.out.find(std::string("DESCRIPTION:") + c.expected), std::string::npos) << exported.out;
        // The marked row is knot's own now, in UTF-8; the other is left as it was.
        const std::string after = ReadFile(program_.file("KNOTAN.dbf"));
        EXPECT_NE(after.find(c.expected), std::string::npos);
        // The first 32 bytes of a dBASE header hold the date of the last update in bytes 1 to 3.
        // Those are copied from the new file into the expected value, so the date may change, but
        // the version, the row count, the sizes and the code page byte must stay. A changed code
        // page byte would make the untouched 8-bit rows read wrongly.
        EXPECT_EQ(after.substr(0, 32), stored.substr(0, 32).replace(1, 3, after.substr(1, 3)));
    }
}

TEST_F(ListCommandTest, MakesTheRowChangesOfTheBuildAndNothingOfTheExit) {
    // The clock stands at 8 May 2026, so two rows are due for a change: the appointment is
    // today's, and Pay Day still starts in 2025. From 3 January 2025 to 2 January 2026 is 364
    // days, 26 cycles of 14, so the move leaves its later dates as they were.
    WriteEventsTable("KNOTAN", FixtureEvents);
    Setting("qtNum", "1");
    const CommandResult r = Knot("--list");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The dentist appointment is marked (TYPE 6) with its notes kept; Pay Day moved into 2026
    // on its cycle (Friday 2 January 2026); nothing else changed.
    EXPECT_EQ(ReadBackEvents(),
              "0 8 5 1986 \n4 2 0 0 \n6 8 5 2026 Bring the card.\n2 15 0 0 \n5 2 1 2026 \n7 1 5 0 \n3 9 5 2025 \n");
    // TurnOver records the year the rows were rolled into. qtNum was set to 1 beforehand to show
    // that --list does not move on to the next quotation, and LstMo must not appear at all.
    const std::string ini = ReadFile(config_.iniPath());
    EXPECT_NE(ini.find("TurnOver=2026"), std::string::npos) << ini;
    EXPECT_NE(ini.find("qtNum=1"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("LstMo"), std::string::npos) << ini;
}

TEST_F(ListCommandTest, AnotherDayChangesNoRow) {
    WriteEventsTable("KNOTAN", FixtureEvents);
    // The clock is the same as in the test before, so a plain --list would mark the appointment
    // and move Pay Day. With --day both rows must read back as written: the appointment still TYPE
    // 3, Pay Day still 3 January 2025. The day is given without a year and is taken in 2026.
    const CommandResult r = Knot("--list --day 12-24");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Today is 05/08/2026 09:41am  Now Viewing: Thursday, 12/24/2026");
    EXPECT_EQ(ReadBackEvents(),
              "0 8 5 1986 \n4 2 0 0 \n3 8 5 2026 Bring the card.\n2 15 0 0 \n5 3 1 2025 \n7 1 5 0 \n3 9 5 2025 \n");
}

// The supplied holiday table on the days after an nth-weekday holiday has passed: none is
// listed on a day where it does not fall.
TEST_F(ListCommandTest, SuppliedHolidaysFallOnTheirRealDays) {
    for (const char* file : {"HOLIDAY.DBF", "HOLIDAY.DBT"})
        std::filesystem::copy_file(std::string(KNOT_PROGRAM_DIR) + file, program_.file(file));
    // An empty events table leaves holidays as the only possible lines, and keeps knot from
    // reporting a missing table and making one.
    WriteEventsTable("KNOTAN", {});
    struct Case {
        const char* name;
        const char* when;
        const char* daysAhead;
        std::string firstLines;  // after the header line
        std::string lastLine;
    };
    // The first window ends on 17 June, so Flag Day on the 14th is its last entry. In the third
    // case 365 days from 31 May 2026 reach exactly 31 May 2027: the last day of the window counts,
    // and Memorial Day belongs there and not under today, though both days print as 05/31.
    const std::vector<Case> cases = {
        {"Memorial Day passed (25 May)", "2026-05-27 08:00:00", "21",
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 21 days... ***\n", "06/14  Flag Day"},
        {"Labor Day passed (1 September)", "2025-09-02 08:00:00", "21",
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 21 days... ***\n",
         "09/14  Grandparents' Day"},
        // 31 May 2026 is a Sunday; Memorial Day 2027 falls on 31 May, a year ahead.
        {"next year's Memorial Day a year ahead", "2026-05-31 08:00:00", "365",
         "***   Nothing To Remember Today!   ***\n\n***   Coming In The Next 365 days... ***\n06/14  Flag Day\n",
         "05/31  Memorial Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(config_.iniPath());
        Setting("DaysAhead", c.daysAhead);
        const CommandResult r = Knot("--list", c.when);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string list = r.out.substr(r.out.find('\n') + 1);
        EXPECT_EQ(list.substr(0, c.firstLines.size()), c.firstLines) << list;
        // The search starts one character before the final newline; from the newline itself it
        // would find that one and leave an empty last line. For "a\nb\n", of size 4, it starts at
        // 2, finds the newline at 1, and the text from 2 on is "b\n".
        const std::size_t last = list.rfind('\n', list.size() - 2);
        EXPECT_EQ(list.substr(last + 1), c.lastLine + "\n") << list;
    }
}

// A program directory that cannot be written: the list is printed as ever, no row changes, and
// TurnOver stays unwritten, for the roll-over of Pay Day never reached the table. Permissions do
// not stop root, so root runs knot as the user nobody.
TEST_F(ListCommandTest, ReadOnlyProgramDirectoryWritesNoTurnOver) {
    WriteEventsTable("KNOTAN", FixtureEvents);
    WriteEventsTable("HOLIDAY", FixtureHolidays);
    const std::string before = ReadBackEvents();
    namespace fs = std::filesystem;
    // fs::permissions follows symbolic links, so without the skip the modules in the build tree
    // would lose their write permission. knot keeps its execute bit; the tables and the other
    // files become read-only.
    for (const auto& entry : fs::directory_iterator(program_.path())) {
        if (entry.is_symlink()) continue;  // the modules, the build's own files
        fs::permissions(entry.path(), entry.path().filename() == "knot" ? fs::perms(0555) : fs::perms(0444));
    }
    fs::permissions(program_.path(), fs::perms(0555));
    std::string asUser;
    // The settings directory is handed to the user knot will run as, so that the settings can
    // still be written. Otherwise a missing TurnOver would prove nothing about the failed
    // roll-over. The recursive iterator yields what is inside the directory but not the directory
    // itself, hence the second chown.
    if (::geteuid() == 0) {
        constexpr uid_t Nobody = 65534;
        for (const auto& entry : fs::recursive_directory_iterator(config_.path()))
            ASSERT_EQ(::chown(entry.path().c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(config_.path().c_str(), Nobody, Nobody), 0);
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // Knot() cannot be used because setpriv has to come first. After it an assignment such as
    // TZ=UTC would be taken for the program's name, so env sets the variables, and libfaketime is
    // loaded into what env starts, not into setpriv.
    const CommandResult r = RunCommand(asUser + "env TZ=UTC LANG=C.UTF-8 " + OnDay("2026-05-08 09:41:00") +
                                       ShellQuote(program_.file("knot")) + " --list");
    // Creating and removing files needs write permission on the directory, so this is enough to
    // make that possible again, though the files in it stay read-only.
    fs::permissions(program_.path(), fs::perms(0700));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("Friday, 05/08/2026  09:41am\n") + FixtureList);
    EXPECT_EQ(ReadBackEvents(), before);
    const std::string ini = ReadFile(config_.iniPath());
    EXPECT_EQ(ini.find("TurnOver"), std::string::npos) << ini;
}

TEST_F(ListCommandTest, CreatesAMissingEventsTable) {
    // The fixture starts with no tables, so this run has to make KNOTAN itself. That is said on
    // standard error but is no failure: the status is 0 and the empty list is printed. The new
    // file has its extension in capitals, unlike the ones python writes.
    const CommandResult r = Knot("--list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "Can't Find Annual Events Data!  Making new data file...\n");
    EXPECT_EQ(r.out,
              "Friday, 05/08/2026  09:41am\n"
              "***   Nothing To Remember Today!   ***\n\n"
              "***   Nothing Coming In The Next 21 Days... ***\n");
    EXPECT_TRUE(Exists(program_.file("KNOTAN.DBF")));
    // The second run finds it.
    EXPECT_EQ(Knot("--list").err, "");
}

TEST_F(ListCommandTest, ReportsOccurrencesBeyond997) {
    Setting("DaysAhead", "365");
    // Each row falls once between 2 and 31 December of the window's days, from 2 January on, so
    // 998 rows give 998 occurrences, one more than the list takes.
    WriteManyAnnualRows(998);
    const CommandResult r = Knot("--list", "2026-01-01 08:00:00");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "Knot! can only list 997 events at a time.  There are more coming events in the upcoming "
              "365 days than are shown right now. \n");
    int lines = 0;
    for (char c : r.out) lines += c == '\n';
    // One date line, then 997 events and three more: the heading saying there is nothing today,
    // for 1 January has no row, the blank line and the heading of the coming days. The occurrence
    // left out adds no line.
    EXPECT_EQ(lines, 1 + 1000);
}

TEST_F(ListCommandTest, RowsNumberedLikeHeadingsAreEventLines) {
    // Rows 1..3000 fall outside the window; rows 3001 and 3002 (line codes 3000 and 3001, the
    // number of a heading) are today's birthdays.
    RunPython("import dbf\nt = dbf.Table(" + PythonText(program_.file("KNOTAN")) + ", " +
              PythonText(EventColumns) + ", dbf_type='db3')\nt.open(dbf.READ_WRITE)\n"
              "for i in range(3000):\n"
              "    t.append(('Row %d' % i, '', '', '', '', 'Dinner', 0, 1, 11, 0, 0, 0, ''))\n"
              "t.append(('Ann', '', '', '', '', 'Birthday', 0, 8, 5, 0, 0, 1990, ''))\n"
              "t.append(('Bob', '', '', '', '', 'Birthday', 0, 8, 5, 0, 0, 1980, ''))\n"
              "t.close()\n");
    const CommandResult r = Knot("--list");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so a birthday line lost or treated as a heading because of its
    // number would show. The ages are 2026 less 1990 and less 1980.
    EXPECT_EQ(r.out,
              "Friday, 05/08/2026  09:41am\n"
              "***   TODAY   ***\n"
              "05/08  Ann's 36th Birthday\n"
              "05/08  Bob's 46th Birthday\n"
              "\n"
              "***   Nothing Coming In The Next 21 Days... ***\n");
}

// The printed rows of a PDF, blanks at both ends taken off, without empty rows.
std::vector<std::string> PrintedRows(const std::string& pdf) {
    // -layout keeps the words where they stand on the page, -fixed treats the text as fixed-pitch
    // with the given character width, and the last "-" sends the result to standard output. The
    // check below is an EXPECT because GoogleTest's ASSERT macros can only be used in functions
    // returning void.
    const CommandResult text = RunCommand("pdftotext -layout -fixed 6.0675 " + ShellQuote(pdf) + " -");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.out.size()) {
        std::size_t end = text.out.find('\n', at);
        if (end == std::string::npos) end = text.out.size();
        std::string row = text.out.substr(at, end - at);
        at = end + 1;
        // pdftotext marks page ends with a form feed, which lands at the front of the next row, so
        // it is stripped with the blanks. A row of nothing else gives npos here, which erases it
        // whole; the search in the next line then gives npos as well, and npos + 1 wraps to 0,
        // which is harmless on an empty string.
        row.erase(0, row.find_first_not_of(" \f"));
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST_F(ListCommandTest, PrintWritesThePrintedListToAPdf) {
    WriteEventsTable("KNOTAN", FixtureEvents);
    WriteEventsTable("HOLIDAY", FixtureHolidays);
    const std::vector<std::string> heading = {"Knot! Keepmind! Things to remember...",
                                              "----- --------- ------ -- -----------"};
    // The lines of --list, as the window shows them: the print has the same words.
    std::vector<std::string> listed;
    std::string list = FixtureList;
    // Blank lines are left out because PrintedRows drops them too. Twelve lines remain, of which
    // the first four are the TODAY heading and its three events.
    for (std::size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
        if (end > at) listed.push_back(list.substr(at, end - at));
    const std::vector<std::string> today(listed.begin(), listed.begin() + 4);

    struct Case {
        const char* name;
        std::string arguments;
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"today's part by default", "", {}, today},
        {"the whole list with --all", " --all", {}, listed},
        {"the whole list when TodayOnly is not 1", "", {{"TodayOnly", "0"}}, listed},
        {"--all whatever TodayOnly says", " --all", {{"TodayOnly", "1"}}, listed},
    };
    // The tables are written once for all four cases. The first run marks the appointment and
    // moves Pay Day, and the later cases expect the same lines, so these changes must not alter
    // what is printed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(config_.iniPath());
        for (const auto& [key, value] : c.settings) Setting(key, value);
        const std::string pdf = program_.file("list.pdf");
        const CommandResult r = Knot("--print --output " + ShellQuote(pdf) + c.arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> expected = heading;
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(PrintedRows(pdf), expected);
        // Without this a later case whose print wrote nothing could pass on the PDF of the one
        // before.
        std::filesystem::remove(pdf);
    }

    // Another day, as --list shows it.
    const CommandResult r = Knot("--print --day 05-15 --output=" + ShellQuote(program_.file("day.pdf")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The extra brackets keep the commas of the braced list from splitting the macro's arguments.
    // On 15 May only the car payment is due.
    EXPECT_EQ(PrintedRows(program_.file("day.pdf")),
              (std::vector<std::string>{heading[0], heading[1], "***   TODAY   ***", "05/15  Honda Car Payment"}));
    const std::string ini = ReadFile(config_.iniPath());
    EXPECT_EQ(ini.find("LstMo"), std::string::npos) << "nothing of the end of a run: " << ini;

    // The PDF replaces an earlier file of its name whole, keeping its mode, and leaves nothing
    // beside it.
    WriteFile(program_.file("day.pdf"), "an older file");
    ::chmod(program_.file("day.pdf").c_str(), 0640);
    ASSERT_EQ(Knot("--print --output " + ShellQuote(program_.file("day.pdf"))).exitCode, 0);
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the PDF mark and nothing of the older text is in front.
    EXPECT_EQ(ReadFile(program_.file("day.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_EQ(PrintedRows(program_.file("day.pdf")).front(), heading[0]);
    struct stat st {};
    ASSERT_EQ(::stat(program_.file("day.pdf").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits, which must
    // still be the 0640 set before the print.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // Under a file size limit the PDF is cut short: the earlier file stays, and the print says so.
    // knot loads its window module as a file; KNOT.EXE writes the one it carries into memory as a
    // file, under the hard limit when only the soft one is lower. A hard limit too small for the
    // module stops KNOT.EXE's print before it starts, with a word and nothing changed.
    std::filesystem::copy_file(KNOT_DIST_EXECUTABLE, program_.file("KNOT.EXE"));
    // Serves as XDG_RUNTIME_DIR for the limited runs, so that a module file left behind by
    // KNOT.EXE can be found. Only its owner has access, as is required of a runtime directory.
    const std::string runtime = program_.file("runtime");
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    struct Limit {
        const char* name;
        const char* program;
        const char* ulimit;
        std::string said;
    };
    // The font library may say that it could not write its cache under the limit as well.
    const std::string cutShort = "knot: Could not write the whole of " + program_.file("day.pdf") +
                                 ": the disk may be full, or the file too large. The file was not changed.\n";
    // With -S only the soft limit is lowered, which a process may raise again up to the hard one;
    // without it the shell lowers both, and an ordinary process cannot undo that. This is why
    // KNOT.EXE gets as far as printing in one case and stops at its module in the other.
    const std::vector<Limit> limits = {
        {"knot, soft limit", "knot", "ulimit -S -f 8", cutShort},
        {"knot, hard limit", "knot", "ulimit -f 8", cutShort},
        {"KNOT.EXE, soft limit", "KNOT.EXE", "ulimit -S -f 8", cutShort},
        {"KNOT.EXE, hard limit", "KNOT.EXE", "ulimit -f 8", "knot: cannot load its window module: File too large"},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.name);
        WriteFile(program_.file("day.pdf"), "an older file");
        // ulimit works on the shell that runs it and is inherited by what that shell starts, so it
        // has to stand in the same command line as the program.
        const CommandResult cut = RunCommand(std::string(limit.ulimit) + " && XDG_RUNTIME_DIR=" + ShellQuote(runtime) +
                                             " TZ=UTC LANG=C.UTF-8 " + OnDay("2026-05-08 09:41:00") +
                                             ShellQuote(program_.file(limit.program)) + " --print --day 05-15 --output " +
                                             ShellQuote(program_.file("day.pdf")));
        EXPECT_EQ(cut.exitCode, 1);
        const std::size_t at = cut.err.find(limit.said);
        EXPECT_NE(at, std::string::npos) << cut.err;
        // find gives the first match, so the first message from knot must be the expected one,
        // while lines of the font library may come before it. Had both searches failed they would
        // be equal too, which is why the check above is needed.
        EXPECT_EQ(cut.err.find("knot:"), at) << "knot says it once: " << cut.err;
        EXPECT_EQ(ReadFile(program_.file("day.pdf")), "an older file");
        for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        // Nor is a module file left in the runtime directory, where KNOT.EXE tried one last.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
}

TEST_F(ListCommandTest, CommandLineErrorsAndAnswers) {
    struct Case {
        const char* name;
        std::string command;
        int exitCode;
        std::string outStart;
        bool errOneLine;
    };
    // These commands run without the faked clock, since no expected answer depends on the date.
    const std::string knot = ShellQuote(program_.file("knot"));
    // Takes away the variables that could give the window a screen, so the case also holds on a
    // desktop or where the tests choose a Qt platform themselves.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    // A refused command line ends with status 2 and a single line on standard error. The days are
    // checked against the real length of the month: 02-30 and 04-31 are refused just as month 13
    // is.
    const std::vector<Case> cases = {
        {"unknown option", knot + " --lsit", 2, "", true},
        {"month 13", knot + " --list --day 13-01", 2, "", true},
        {"30 February", knot + " --list --day 02-30", 2, "", true},
        {"31 April", knot + " --list --day 04-31", 2, "", true},
        {"garbage day", knot + " --list --day soon", 2, "", true},
        {"day without a value", knot + " --list --day", 2, "", true},
        {"day without --list", knot + " --day 05-01", 2, "", true},
        {"no display", noDisplay + knot, 2, "", true},
        {"print without a file", knot + " --print", 2, "", true},
        {"print to an empty file name", knot + " --print --output=", 2, "", true},
        {"print and list at once", knot + " --print --list --output x.pdf", 2, "", true},
        {"--all without --print", knot + " --list --all", 2, "", true},
        {"--output without --print", knot + " --output x.pdf", 2, "", true},
        {"print into a missing directory", knot + " --print --output /nonexistent/dir/x.pdf", 2, "", true},
        {"show-event row 0", knot + " --show-event 0", 2, "", true},
        {"show-event not a number", knot + " --show-event=3x", 2, "", true},
        {"show-event without a row", knot + " --show-event", 2, "", true},
        {"show-event with a command", knot + " --list --show-event 3", 2, "", true},
        {"help", knot + " --help", 0, "Usage: knot", false},
        {"version", knot + " --version", 0, "knot 4.0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r = RunCommand(c.command);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Only as much output as outStart holds is compared. For the refused commands it is empty
        // and matches anything, so there the status and standard error decide.
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
        if (c.errOneLine) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
    // No table was created by any of these.
    EXPECT_FALSE(Exists(program_.file("KNOTAN.DBF")));
}

}  // namespace

namespace {

// A lost, misplaced or damaged table is said on standard error with status 1 by the list and the
// export, and its files stay as they were; a memo file without its table is moved aside, said.
TEST_F(ListCommandTest, DamageIsSaidAndTheFilesAreKept) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int exitCode;
        std::string err;  // standard error's first line
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [this] { WriteFile(program_.file("KNOTAN.DBF"), std::string(2000, '\x5a')); }, 1,
         "knot: KNOTAN.DBF is not an events table knot can read: the version byte is 0x5a, not a dBASE III "
         "table's; it is left as it is"},
        {"a table cut short",
         [this] {
             WriteEventsTable("KNOTAN", FixtureEvents);
             // The extension is looked for in both cases so that the table is found however python
             // named it. Taking 200 bytes off the end spoils the last of the seven rows and leaves
             // six whole ones, the two numbers in the message.
             for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
                 if (entry.path().extension() == ".dbf" || entry.path().extension() == ".DBF")
                     std::filesystem::resize_file(entry.path(), entry.file_size() - 200);
         },
         1, "knot: KNOTAN.DBF is not an events table knot can read: the header counts 7 rows but the file holds 6 "
            "(it was cut short); it is left as it is"},
        {"the table's name a directory",
         [this] {
             std::filesystem::create_directory(program_.file("KNOTAN.DBF"));
             WriteFile(program_.file("KNOTAN.DBT"), "notes");
         },
         1, "knot: KNOTAN.DBF is not a regular file but a directory; it is left as it is"},
        {"a memo file without its table",
         [this] { WriteFile(program_.file("KNOTAN.DBT"), std::string(512, 'n')); }, 0,
         "Can't Find Annual Events Data!  Making new data file..."},
    };
    for (const char* command : {"--list", "--export-ics -"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + ": " + c.name);
            // Everything but the program and its modules goes before each case. remove_all is
            // needed because one case leaves a directory called KNOTAN.DBF.
            for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
                if (entry.path().filename() != "knot" && entry.path().extension() != ".so")
                    std::filesystem::remove_all(entry.path());
            c.prepare();
            // Keeps the bytes of each regular file by name, to be compared after the run. A
            // directory in the table's place is not in the map.
            std::map<std::string, std::string> before;
            for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
                if (entry.is_regular_file()) before[entry.path().filename().string()] = ReadFile(entry.path());
            const CommandResult r = Knot(command);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << r.err;
            for (const auto& [name, bytes] : before) {
                // The memo file without a table is the one case with status 0. There knot moves
                // KNOTAN.DBT aside, so its bytes are looked for under the new name; the other
                // files are expected where they were.
                const std::string now = name == "KNOTAN.DBT" && c.exitCode == 0
                                            ? ReadFile(program_.file("KNOTAN-notes-without-table.DBT"))
                                            : ReadFile(program_.file(name));
                EXPECT_EQ(now, bytes) << name;
            }
            if (c.exitCode == 0) {
                EXPECT_NE(r.err.find("knot: KNOTAN.DBT had no table beside it; it is kept as "
                                     "KNOTAN-notes-without-table.DBT\n"),
                          std::string::npos)
                    << r.err;
            }
        }
    }
}

// Without /proc knot cannot tell where it is: it says so, exits 1 and makes no tables anywhere.
TEST_F(ListCommandTest, WithoutProcItSaysItCannotFindItsDirectory) {
    // Making a mount namespace needs rights that many systems and containers withhold, so the test
    // is skipped there, not failed.
    if (RunCommand("unshare -m true").exitCode != 0) GTEST_SKIP() << "no mount namespace here";
    TempDir home;
    // An empty file system is mounted over /proc in a namespace of its own, so the rest of the
    // system keeps its /proc. The command passes through two shells and is quoted once for each.
    // The home and data directories point into a temporary one, where a tables directory made as a
    // fallback would be seen.
    const CommandResult r = RunCommand("HOME=" + ShellQuote(home.path()) + " XDG_DATA_HOME=" +
                                       ShellQuote(home.file("data")) + " unshare -m sh -c " +
                                       ShellQuote("mount -t tmpfs none /proc && exec " +
                                                  ShellQuote(program_.file("knot")) + " --list"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "knot: cannot find the program's own directory (/proc/self/exe cannot be read)\n");
    EXPECT_FALSE(std::filesystem::exists(home.file("data"))) << "no tables directory is made";
    EXPECT_FALSE(std::filesystem::exists(program_.file("KNOTAN.DBF")));
}

// A settings file that cannot be written (made read-only) when --list writes the current list's
// name into it: the list is printed and the failed write said.
TEST_F(ListCommandTest, AFailedSettingsWriteIsSaid) {
    WriteEventsTable("KNOTAN", FixtureEvents);
    WriteEventsTable("HOLIDAY", FixtureHolidays);
    // Makes the settings file exist so that it can be set read-only. 21 days is also what knot
    // uses without the setting, so FixtureList still holds.
    Setting("DaysAhead", "21");
    std::filesystem::permissions(config_.iniPath(), std::filesystem::perms(0444));
    const CommandResult r = Knot("--list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "knot: " + config_.iniPath() + " could not be written; this run's settings are not kept\n");
    EXPECT_EQ(r.out, std::string("Friday, 05/08/2026  09:41am\n") + FixtureList);
}

}  // namespace
