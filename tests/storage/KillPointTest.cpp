// The kill table by system call: each two-file change of the events tables is killed at every one
// of its file system calls (strace's fault injection); after the next start every event has its
// own notes, once, in knot, dbfread and python3-dbf alike.
#include "StorageTestSupport.h"

#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/Purge.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace knot;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::WriteFile;

constexpr int Rows = 6;
const std::string NewNotes = "new notes of the second event";  // what the save gives row 2

std::string NameOf(int row) { return "r" + std::to_string(row); }
std::string NotesOf(const std::string& name) { return "notes of " + name + std::string(40, '.'); }

// KNOTAN of Rows rows, each with its notes stored twice (the first copy dead space a pack drops);
// rows r1 and r4 are marked appointments of January, for the purge. KNOTARCH empty.
void MakeTables() {
    platform::WriteProfileText(platform::KnotSection, "LastDataAn", "KNOTAN");
    platform::WriteProfileText(platform::KnotSection, "Archive", "1");
    platform::WriteProfileText(platform::KnotSection, "LstPurge", "100");
    ASSERT_EQ(EnsureEventsFile(), EventsFileState::Created);
    std::vector<NewRow> rows;
    for (int i = 0; i < Rows; ++i) {
        const bool marked = i == 1 || i == 4;
        rows.push_back(NewRow{storagetest::MakeEvent(NameOf(i), "Event", marked ? MarkedAppointment : Annual,
                                                     1 + i * 3, marked ? 1 : 6 + i % 6),
                              NotesOf(NameOf(i))});
    }
    EventsTable table = EventsTable::Open(ProgramFilePath("KNOTAN"));
    ASSERT_TRUE(table.Append(rows));
    for (int n = 1; n <= Rows; ++n) {
        EventRecord record;
        ASSERT_TRUE(table.ReadRow(n, record));
        const NotesBuffer notes = NotesOf(NameOf(n - 1));
        ASSERT_TRUE(table.ChangeRow(n, record, &notes));
    }
    ASSERT_TRUE(table.Close());
    ASSERT_TRUE(MakeEventsTable("KNOTARCH"));
}

using Files = std::map<std::string, std::string>;

Files FilesOf(const std::string& directory) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

void PutFiles(const std::string& directory, const Files& files) {
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) WriteFile(directory + name, bytes);
}

// The writer's file system calls, in the order made: how many times each system call is made.
std::map<std::string, int> CallsOf(const std::string& change, const std::string& directory,
                                   const testsupport::TempDir& logs) {
    const std::string log = logs.file(change + ".strace");
    const auto run = testsupport::RunCommand("strace -f -qq -o " + ShellQuote(log) + " -e trace=%file,%desc " +
                                             ShellQuote(KNOT_KILL_POINT_WRITER) + " " + change + " " +
                                             ShellQuote(directory));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, int> calls;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        // "PID  name(arguments) = result"
        std::size_t start = line.find(' '), open = line.find('(');
        if (start == std::string::npos || open == std::string::npos || open < start) continue;
        if (line.find("<... ") != std::string::npos) continue;  // a resumed call, counted once already
        start = line.find_first_not_of(' ', start);
        ++calls[line.substr(start, open - start)];
    }
    return calls;
}

// "NAME[notes], ..." of each table, as knot reads it.
std::vector<std::string> KnotView() {
    return {storagetest::RowsByKnot(ProgramFilePath("KNOTAN")), storagetest::RowsByKnot(ProgramFilePath("KNOTARCH"))};
}

// The view and the rows' memo block numbers (a pack changes those alone).
std::vector<std::string> KnotState() {
    std::vector<std::string> state = KnotView();
    for (const char* table : {"KNOTAN", "KNOTARCH"}) {
        EventsTable opened = EventsTable::Open(ProgramFilePath(table));
        std::vector<EventRow> rows;
        std::string blocks;
        if (opened.ReadAll(rows))
            for (const EventRow& row : rows) blocks += std::to_string(row.record.NOTES) + " ";
        state.push_back(blocks);
    }
    return state;
}

// What is wrong with the tables' rows: an event missing or there twice, an event without its
// own notes. Row 3 (r2) may be gone after a delete; row 2 (r1) may hold the save's new notes; an
// event may be in both tables after a purge killed between its copies and the events table's
// rewrite (the next purge finishes it).
std::string Faults(const std::vector<std::string>& view, bool deleting, bool purging = false) {
    std::string faults;
    std::map<std::string, int> seen;
    for (const std::string& table : view) {
        if (table == "<no table>") faults += "a table cannot be read; ";
        std::istringstream rows(table);
        for (std::string row; std::getline(rows, row, ',');) {
            if (!row.empty() && row[0] == ' ') row.erase(0, 1);
            if (row.empty()) continue;
            const std::string name = row.substr(0, row.find('['));
            const std::string notes = row.size() > name.size() + 1 ? row.substr(name.size() + 1, row.size() - name.size() - 2) : "";
            ++seen[name];
            if (notes != NotesOf(name) && !(name == "r1" && notes == NewNotes)) faults += name + " without its own notes; ";
        }
    }
    for (int i = 0; i < Rows; ++i) {
        const int times = seen[NameOf(i)];
        if (times > (purging ? 2 : 1)) faults += NameOf(i) + " twice; ";
        if (times == 0 && !(deleting && i == 2)) faults += NameOf(i) + " lost; ";
    }
    return faults;
}

// The same views as python3-dbfread and python3-dbf give them, for each snapshot directory.
std::vector<std::string> PythonViews(const std::vector<std::string>& snapshots) {
    testsupport::TempDir scripts;
    WriteFile(scripts.file("read.py"), R"(
import sys, dbf, dbfread
def knot_line(rows):
    return ", ".join(name + ("[" + notes + "]" if notes else "") for name, notes in rows)
for directory in sys.argv[1:]:
    for table in ("KNOTAN", "KNOTARCH"):
        path = directory + "/" + table + ".DBF"
        try:
            print("dbfread " + knot_line((r["NAME"].strip(), r["NOTES"]) for r in dbfread.DBF(path, encoding="utf-8")))
        except Exception as e:
            print("dbfread failed: %s" % e)
        try:
            t = dbf.Table(path)
            t.open(dbf.READ_ONLY)
            rows = [(r.name.strip(), r.notes) for r in t if not dbf.is_deleted(r)]
            t.close()
            print("dbf " + knot_line(rows))
        except Exception as e:
            print("dbf failed: %s" % e)
)");
    std::string command = "/usr/bin/python3 " + ShellQuote(scripts.file("read.py"));
    for (const std::string& s : snapshots) command += " " + ShellQuote(s);
    const auto result = testsupport::RunCommand(command);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

class KillPoint : public ::testing::TestWithParam<std::string> {};

TEST_P(KillPoint, AfterTheNextStartEveryEventHasItsOwnNotesOnce) {
    const std::string change = GetParam();
    const bool deleting = change == "delete";
    storagetest::ProgramDirFixture fx;
    const std::string directory = ProgramDirectory();
    MakeTables();
    const Files start = FilesOf(directory);
    const std::vector<std::string> oldState = KnotState();
    testsupport::TempDir logs;
    const std::map<std::string, int> calls = CallsOf(change, directory, logs);
    ASSERT_FALSE(calls.empty());
    const std::vector<std::string> newView = KnotView(), newState = KnotState();
    ASSERT_NE(newState, oldState) << "the change changes the tables";
    ASSERT_EQ(Faults(newView, deleting), "");

    std::vector<std::string> snapshots, knotViews;
    std::map<std::string, int> outcomes;
    int points = 0;
    for (const auto& [call, count] : calls) {
        for (int n = 1; n <= count; ++n, ++points) {
            const std::string point = call + " " + std::to_string(n);
            SCOPED_TRACE(change + " killed at " + point);
            PutFiles(directory, start);
            platform::WriteProfileText(platform::KnotSection, "LstPurge", "100");
            const auto killed = testsupport::RunCommand("strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                          ":signal=KILL:when=" + std::to_string(n) + " " +
                                          ShellQuote(KNOT_KILL_POINT_WRITER) + " " + change + " " +
                                          ShellQuote(directory) + "; true");
            EXPECT_EQ(killed.err.find("strace:"), std::string::npos) << killed.err;
            // The next start: a pack left half-done is settled and stale staged files go.
            EXPECT_NE(EnsureEventsFile(), EventsFileState::NotCreated);
            const std::vector<std::string> view = KnotView();
            EXPECT_EQ(Faults(view, deleting, change == "purge"), "") << view[0];
            const std::vector<std::string> state = KnotState();
            ++outcomes[state == oldState ? "old" : state == newState ? "new" : "between"];
            const std::string snapshot = logs.file(std::to_string(points));
            std::filesystem::create_directory(snapshot);
            for (const char* file : {"KNOTAN.DBF", "KNOTAN.DBT", "KNOTARCH.DBF", "KNOTARCH.DBT"})
                std::filesystem::copy_file(directory + file, snapshot + "/" + file);
            snapshots.push_back(snapshot);
            knotViews.push_back(view[0]);
            knotViews.push_back(view[1]);
            if (change == "purge") {
                // A purge killed after its copies leaves them for the next purge to finish.
                EXPECT_FALSE(PurgeAppointments().failed());
                EXPECT_EQ(KnotView(), newView) << "the next purge finishes the work";
            }
        }
    }
    const std::vector<std::string> python = PythonViews(snapshots);
    ASSERT_EQ(python.size(), 2 * knotViews.size());
    for (std::size_t i = 0; i < knotViews.size(); ++i) {
        SCOPED_TRACE(snapshots[i / 2]);
        EXPECT_EQ(python[2 * i], "dbfread " + knotViews[i]);
        EXPECT_EQ(python[2 * i + 1], "dbf " + knotViews[i]);
    }
    std::string seen;
    for (const auto& [outcome, count] : outcomes) seen += outcome + " " + std::to_string(count) + "; ";
    EXPECT_GT(outcomes["old"], 0) << seen;
    EXPECT_GT(outcomes["new"], 0) << seen;
    std::cout << change << ": " << points << " kill points; " << seen << "\n";
}

INSTANTIATE_TEST_SUITE_P(Changes, KillPoint, ::testing::Values("save", "delete", "pack", "purge", "sort"));

}  // namespace
