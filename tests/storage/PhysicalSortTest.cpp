// The physical sort: the order of rows, a stopped sort, the rewrite of the table and a kill during it.
#include "storage/PhysicalSort.h"
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"
#include "platform/Files.h"
#include "storage/EventsFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace knot;
using storagetest::AddEvent;
using storagetest::MakeEvent;

// The names of the table's rows in their order, joined by blanks.
std::string Names() {
    std::string out;
    for (int n = 1; n <= EventCount(); ++n) {
        EventRecord r;
        // A row that can't be read shows as "?" and keeps its place. The blank after each name is
        // why the expected strings below end in one.
        out += (ReadEvent(n, r, nullptr) ? std::string(r.NAME) : std::string("?")) + " ";
    }
    return out;
}

// Takes a TableSorter through its steps in order: open, read, sort, write, close. The first step
// to fail ends the run, and its message comes back in place of the names, so one comparison in a
// test checks both success and order.
std::string SortTable(std::size_t comparisons = SIZE_MAX) {
    TableSorter sorter;
    if (!sorter.Open()) return "not opened";
    if (int bad = sorter.ReadRows(); bad != 0) return "unreadable row " + std::to_string(bad);
    // The result of Run is not looked at: with a limit the sort may be unfinished, and WriteOrder
    // then writes the order reached so far.
    sorter.Sort().Run(comparisons);
    if (!sorter.WriteOrder()) return "not written";
    if (!sorter.Close()) return "header not written";
    return Names();
}

TEST(PhysicalSort, RowsEndInTheirOrder) {
    struct Case { const char* name; std::vector<EventRecord> rows; const char* order; };
    // MakeEvent takes the day before the month: 25, 12 is 25 December. Hour, minute and year
    // follow where a case needs them.
    const Case cases[] = {
        {"an empty table", {}, ""},
        {"annual events by date before appointments",
         {MakeEvent("Dec25", "", Annual, 25, 12), MakeEvent("Jan5", "", Annual, 5, 1),
          MakeEvent("Appt3", "", Appointment, 3, 1, 10, 0, 2026)},
         "Jan5 Dec25 Appt3 "},
        {"one day: the annual event, then the appointments by time",
         {MakeEvent("Late", "", Appointment, 7, 3, 14, 5, 2026), MakeEvent("Early", "", Appointment, 7, 3, 9, 30, 2026),
          MakeEvent("Annual", "", Annual, 7, 3)},
         "Annual Early Late "},
        {"an older save's hour 24 is noon's",
         {MakeEvent("One", "", Appointment, 7, 3, 13, 0, 2026), MakeEvent("Noon", "", Appointment, 7, 3, 24, 15, 2026),
          MakeEvent("Eleven", "", Appointment, 7, 3, 11, 0, 2026)},
         "Eleven Noon One "},
        {"a marked appointment is ordered with the appointments",
         {MakeEvent("Marked", "", MarkedAppointment, 2, 2, 8, 0, 2026), MakeEvent("Appt", "", Appointment, 1, 2, 8, 0, 2026)},
         "Appt Marked "},
        {"the groups in their order, unknown types first",
         {MakeEvent("Nth", "", NthDayOfMonth, 1, 5, 2), MakeEvent("Fortnight", "", EveryOtherWeek, 3, 0),
          MakeEvent("Weekly", "", Weekly, 2, 0), MakeEvent("Twice", "", BiMonthly, 1, 0),
          MakeEvent("Monthly", "", Monthly, 9, 0), MakeEvent("Annual", "", Annual, 1, 1),
          MakeEvent("Odd", "", 9, 1, 1)},
         "Odd Annual Monthly Twice Weekly Fortnight Nth "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storagetest::ProgramDirFixture fx;
        ASSERT_TRUE(CreateEventsTable("KNOTAN"));
        // Each case that has rows adds them in an order other than the expected one, so a table
        // left unsorted can't pass.
        for (const EventRecord& r : c.rows) AddEvent(r, "");
        EXPECT_EQ(SortTable(), c.order);
    }
}

TEST(PhysicalSort, AStoppedSortKeepsTheExchangesMadeAndNotesStayWithTheirRows) {
    storagetest::ProgramDirFixture fx;
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    AddEvent(MakeEvent("C", "", Annual, 1, 3), "notes of C");
    AddEvent(MakeEvent("B", "", Annual, 1, 2), "");
    AddEvent(MakeEvent("A", "", Annual, 1, 1), "notes of A");
    // The first comparison puts B before C; the second puts A first: that is where it stops.
    EXPECT_EQ(SortTable(1), "B C A ");
    // This sort starts afresh on the table the last one wrote, B C A: its first comparison leaves
    // B before C, its second exchanges B and A, which gives A C B.
    EXPECT_EQ(SortTable(2), "A C B ");
    EXPECT_EQ(SortTable(), "A B C ");
    for (int n = 1; n <= 3; ++n) {
        EventRecord r;
        NotesBuffer notes;
        ASSERT_TRUE(ReadEvent(n, r, &notes));
        EXPECT_EQ(notes, std::string(r.NAME) == "B" ? "" : "notes of " + std::string(r.NAME)) << r.NAME;
    }
}

TEST(PhysicalSort, ExchangeStepsShowTheirPositionAndEndExactlyOnce) {
    std::vector<EventRecord> rows;
    for (int m = 12; m >= 1; --m) rows.push_back(MakeEvent(std::to_string(m), "", Annual, 1, m));
    ExchangeSort sort(rows);
    EXPECT_EQ(sort.Position(), 1);
    int steps = 0;
    while (sort.Run(5)) ++steps;
    // Thirteen calls make 65 comparisons and return true. The fourteenth makes the last one and
    // returns false, so it is not counted and the division rounds down to 13.
    EXPECT_EQ(steps, 12 * 11 / 2 / 5);  // 66 comparisons in steps of five
    EXPECT_TRUE(sort.Done());
    EXPECT_FALSE(sort.Run(5));
    std::vector<std::uint32_t> reversed;
    // Order gives row numbers counted from 1: row 1 is month 12 and row 12 is month 1, so the
    // sorted order is 12 down to 1. The unsigned counter stops at 0 and never wraps.
    for (std::uint32_t n = 12; n >= 1; --n) reversed.push_back(n);
    EXPECT_EQ(sort.Order(), reversed);
    EXPECT_TRUE(ExchangeSort({}).Done());
}

TEST(PhysicalSort, AnotherProgramsLockStopsTheSortBeforeItReadsAnything) {
    storagetest::ProgramDirFixture fx;
    // The lock is held here on purpose: the work gives up after a short wait, not the full one.
    platform::SetLockWaitForTesting(100);
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    AddEvent(MakeEvent("B", "", Annual, 1, 2), "");
    AddEvent(MakeEvent("A", "", Annual, 1, 1), "");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Another process holds the lock, and the pipe tells the test when: the read below waits for
    // the byte the child writes after locking, so the sort can't get there first.
    const pid_t holder = fork();
    if (holder == 0) {
        EventsTable h = EventsTable::Open(fx.file("KNOTAN"));
        TableLock lock = h.Lock();
        (void)!write(ready[1], "x", 1);
        // The lock must last as long as the test needs it, so the child sleeps inside its scope
        // until it is killed.
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(SortTable(), "not opened");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Names(), "B A ");
    close(ready[0]);
    close(ready[1]);
}

// Killed at random moments while it sorts a large table, the sort leaves the old table or the
// sorted one: every row once, with its notes.
TEST(PhysicalSort, AKillLeavesTheOldOrTheSortedTableWithEveryRow) {
    storagetest::ProgramDirFixture fx;
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    constexpr int Rows = 1500;
    std::multiset<std::string> expected;
    for (int i = 0; i < Rows; ++i) {
        const std::string name = "row" + std::to_string(i);
        // These are 12 different dates, so 125 rows share each. Row 5 falls on day 1 + 35 % 28 = 8
        // of month 12 - 5 = 7.
        AddEvent(MakeEvent(name, "", Annual, 1 + (i * 7) % 28, 12 - i % 12), i % 3 == 0 ? "notes " + name : "");
        expected.insert(name);
    }
    std::mt19937 random(20261224);
    int sortedSeen = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from the reverse of the table, so every child has a sort to write.
        {
            EventsTable h = EventsTable::Open(fx.file("KNOTAN"));
            std::vector<std::uint32_t> reversed;
            for (std::uint32_t n = Rows; n >= 1; --n) reversed.push_back(n);
            ASSERT_TRUE(h.Rewrite(reversed));
        }
        const std::string before = Names();
        const pid_t child = fork();
        if (child == 0) {
            SortTable();
            _exit(0);
        }
        // Up to 30 milliseconds, so the kill may fall before, during or after the rewrite. A child
        // that has already ended stays a zombie until waitpid, and the kill then does nothing.
        usleep(std::uniform_int_distribution<int>(0, 30000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_EQ(EventCount(), Rows);
        std::multiset<std::string> names;
        bool inOrder = true;
        EventRecord previous;
        for (int n = 1; n <= Rows; ++n) {
            EventRecord r;
            NotesBuffer notes;
            ASSERT_TRUE(ReadEvent(n, r, &notes)) << n;
            names.insert(r.NAME);
            const int i = std::stoi(std::string(r.NAME).substr(3));
            EXPECT_EQ(notes, i % 3 == 0 ? "notes " + std::string(r.NAME) : "") << r.NAME;
            // MustPrecede is true here when r belongs before previous, so one such pair shows that
            // the table is not sorted.
            if (n > 1 && MustPrecede(previous, r)) inOrder = false;
            previous = r;
        }
        EXPECT_EQ(names, expected);
        // The names are read again only if the rows are not in order; then they must stand exactly
        // as they did before the child began.
        EXPECT_TRUE(inOrder || Names() == before) << "neither the old nor the sorted table";
        sortedSeen += inOrder;
    }
    // The number is recorded and not checked, as it depends on the speed of the machine.
    RecordProperty("sorted tables seen", sortedSeen);
    // The rewrites the kills cut short leave nothing once the events file is next looked for.
    EnsureEventsFile();
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
