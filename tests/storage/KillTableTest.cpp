// The kill table: each write is killed at random points; after the next open knot and dbfread see the same rows, each once with its own notes.
#include "StorageTestSupport.h"

#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/OldEventsImport.h"
#include "storage/PhysicalSort.h"
#include "storage/Purge.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace knot;
using storagetest::MakeEvent;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr int BaseRows = 600;
constexpr int AddedRows = 1500;
constexpr int MinRounds = 10;
constexpr int MaxRounds = 40;

// The notes a row of this name carries: every row's own, or none.
std::string NotesOf(const std::string& name) {
    const int number = std::stoi(name.substr(1));
    return number % 2 == 0 ? "notes of " + name + std::string(300, '.') : "";
}

std::vector<NewRow> Rows(char prefix, int count, bool marking) {
    std::vector<NewRow> rows;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const bool marked = marking && i % 3 == 0;
        rows.push_back(NewRow{MakeEvent(name, "Event", marked ? MarkedAppointment : Annual, 1 + (i * 7) % 28,
                                        marked ? 1 : 1 + (i * 5) % 12),
                              NotesOf(name)});
    }
    return rows;
}

// The current list KNOTAN of BaseRows rows "r0".., a third of them marked appointments of
// January; the archive KNOTARCH, empty.
void MakeTables() {
    platform::WriteProfileText(platform::KnotSection, "LastDataAn", "KNOTAN");
    platform::WriteProfileText(platform::KnotSection, "Archive", "1");
    ASSERT_EQ(EnsureEventsFile(), EventsFileState::Created);
    ASSERT_TRUE(EventsTable::Open(ProgramFilePath("KNOTAN")).Append(Rows('r', BaseRows, true)));
    ASSERT_TRUE(MakeEventsTable("KNOTARCH"));
}

struct KillCase {
    const char* name;
    std::function<void()> setup;  // after MakeTables
    std::function<void()> write;  // run in the child that is killed
    std::vector<std::string> tables;
    bool appends = false;                 // rows go past the count before it is written
    bool finishedByTheNextPurge = false;  // a killed purge may leave copies the next purge finishes
};

std::ostream& operator<<(std::ostream& out, const KillCase& c) { return out << c.name; }

const KillCase Cases[] = {
    {"append", [] {}, [] { (void)EventsTable::Open(ProgramFilePath("KNOTAN")).Append(Rows('a', AddedRows, false)); },
     {"KNOTAN"}, true},
    {"rewrite",
     [] {},
     [] {
         std::vector<std::uint32_t> reversed;
         for (std::uint32_t n = BaseRows; n >= 1; --n) reversed.push_back(n);
         (void)EventsTable::Open(ProgramFilePath("KNOTAN")).Rewrite(reversed);
     },
     {"KNOTAN"}},
    {"pack",
     [] {
         // Every note stored a second time: the first copies are dead space for the pack.
         EventsTable table = EventsTable::Open(ProgramFilePath("KNOTAN"));
         std::vector<EventRow> rows;
         ASSERT_TRUE(table.ReadAll(rows));
         for (std::size_t n = 1; n <= rows.size(); ++n) {
             TrimEventTexts(rows[n - 1].record);
             const NotesBuffer notes = NotesOf(rows[n - 1].record.NAME);
             if (notes.empty()) continue;
             ASSERT_TRUE(table.ChangeRow(static_cast<int>(n), rows[n - 1].record, &notes));
         }
     },
     [] { (void)PackEventNotes(); },
     {"KNOTAN"}},
    {"purge", [] {}, [] { (void)PurgeAppointments(); }, {"KNOTAN", "KNOTARCH"}, true, true},
    {"sort",
     [] {},
     [] {
         TableSorter sorter;
         if (!sorter.Open() || sorter.ReadRows() != 0) return;
         sorter.Sort().Run(SIZE_MAX);
         (void)sorter.WriteOrder();
         (void)sorter.Close();
     },
     {"KNOTAN"}},
    {"version-3 import",
     [] {
         std::string records;
         for (int i = 0; i < AddedRows; ++i) {
             char record[64];
             std::snprintf(record, sizeof record, "%3d%2d%4d%-25s%-15s", 1 + i % 12, 1 + i % 28, 995,
                           ("v" + std::to_string(i)).c_str(), "Birthday");
             records.append(record, OldEventRecordSize);
         }
         WriteFile(ProgramFilePath("KNOTAN.KNT"), records);
     },
     [] { (void)ImportOldEvents("KNOTAN.KNT", [] { return true; }); },
     {"KNOTAN"}, true},
    {"calendar import",
     [] {},
     [] { (void)AddEventsOnce(Rows('c', AddedRows, false), [](const EventRecord& r) { return std::string(r.NAME); }); },
     {"KNOTAN"}, true},
};

std::map<std::string, std::string> Files(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

void PutFiles(const std::string& directory, const std::map<std::string, std::string>& files) {
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) WriteFile(directory + name, bytes);
}

// The tables' rows as knot reads them, one line each.
std::vector<std::string> KnotView(const std::vector<std::string>& tables) {
    std::vector<std::string> view;
    for (const std::string& table : tables) view.push_back(storagetest::RowsByKnot(ProgramFilePath(table)));
    return view;
}

// The tables' rows and the block numbers of their notes (a pack changes those alone).
std::vector<std::string> KnotState(const std::vector<std::string>& tables) {
    std::vector<std::string> state = KnotView(tables);
    for (const std::string& table : tables) {
        EventsTable opened = EventsTable::Open(ProgramFilePath(table));
        std::vector<EventRow> rows;
        std::string blocks;
        if (opened.ReadAll(rows))
            for (const EventRow& row : rows) blocks += std::to_string(row.record.NOTES) + " ";
        state.push_back(blocks);
    }
    return state;
}

// What is wrong with a view: a row twice in one table, a row without its own notes.
std::string Faults(const std::vector<std::string>& view) {
    std::string faults;
    for (const std::string& table : view) {
        std::set<std::string> seen;
        for (std::size_t at = 0; at < table.size();) {
            std::size_t end = table.find(", ", at);
            if (end == std::string::npos) end = table.size();
            const std::string row = table.substr(at, end - at);
            const std::string name = row.substr(0, row.find('['));
            const std::string notes = row.size() > name.size() ? row.substr(name.size() + 1, row.size() - name.size() - 2) : "";
            if (!seen.insert(name).second) faults += name + " twice; ";
            if (name[0] != 'v' && notes != NotesOf(name)) faults += name + " without its own notes; ";
            at = end + 2;
        }
    }
    return faults;
}

// Kills the process between an append's rows and its count.
void KillAtAppend(WriteStep step) {
    if (step == WriteStep::AppendWritten) ::raise(SIGKILL);
}

class KillTable : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillTable, AfterTheNextOpenKnotAndDbfreadSeeTheSameRowsEachOnceWithItsNotes) {
    const KillCase& c = GetParam();
    storagetest::ProgramDirFixture fx;
    const std::string directory = ProgramDirectory();
    MakeTables();
    c.setup();
    const auto start = Files(directory);
    const std::vector<std::string> oldState = KnotState(c.tables);

    // One whole run, to know the end state and how long the write takes.
    auto runChild = [&](bool killedAtAppend = false) {
        platform::WriteProfileText(platform::KnotSection, "LstPurge", "100");
        const pid_t child = ::fork();
        if (child == 0) {
            if (killedAtAppend) Table::SetWriteStepHookForTesting(KillAtAppend);
            c.write();
            ::_exit(0);
        }
        return child;
    };
    const auto began = std::chrono::steady_clock::now();
    const pid_t whole = runChild();
    ASSERT_EQ(::waitpid(whole, nullptr, 0), whole);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    const auto end = Files(directory);
    const std::vector<std::string> newState = KnotState(c.tables);
    const std::vector<std::string> newView = KnotView(c.tables);
    ASSERT_NE(newState, oldState) << "the write changes the tables";
    ASSERT_EQ(Faults(newView), "");

    std::mt19937 random(20261226);
    long low = 0, high = took.count();  // microseconds
    std::map<std::string, int> outcomes;
    std::vector<std::string> snapshots, knotViews;
    const std::string snapshotRoot = fx.file("snapshots") + "/";
    std::filesystem::create_directory(snapshotRoot);
    for (int round = 0; round < MaxRounds; ++round) {
        if (round >= MinRounds && outcomes["old"] && outcomes["new"] && outcomes["killed inside"] &&
            (!c.appends || outcomes["rows past the count cut"]))
            break;
        SCOPED_TRACE("round " + std::to_string(round));
        PutFiles(directory, start);
        // The first round is killed before the write can start, the second after it is done;
        // the third, of a write that appends, between its rows and its count; the others at
        // random points between the latest kill that came before the write touched a file and
        // the earliest that came after it was done, so the kills close in on the moments the
        // files change.
        const bool atAppend = round == 2 && c.appends;
        const long delay = round == 0 ? 0
                           : round == 1 || atAppend ? 3 * took.count() + 20000
                                        : low + static_cast<long>(random() % static_cast<unsigned long>(high - low + 1));
        const pid_t child = runChild(atAppend);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        const auto left = Files(directory);
        if (left != start && left != end) ++outcomes["killed inside"];
        bool pastCount = false;
        for (const std::string& table : c.tables)
            pastCount = pastCount || left.at(table + ".DBF").size() > start.at(table + ".DBF").size();
        if (round >= 2 && !atAppend && left == start) low = delay;
        if (round >= 2 && !atAppend && left == end) high = delay;
        if (high - low < 100) {  // the timing moved: widen the range again
            low = std::max(0L, low - 1000);
            high += 1000;
        }

        // The next open of each table, then what knot sees.
        for (const std::string& table : c.tables) (void)EventsTable::Open(ProgramFilePath(table));
        const std::vector<std::string> view = KnotView(c.tables);
        const std::vector<std::string> state = KnotState(c.tables);
        EXPECT_EQ(Faults(view), "");
        if (state == oldState) {
            ++outcomes["old"];
            if (c.appends && pastCount) ++outcomes["rows past the count cut"];
        } else if (state == newState) {
            ++outcomes["new"];
        } else if (c.finishedByTheNextPurge) {
            ++outcomes["copied, not yet removed"];
        } else {
            ADD_FAILURE() << "neither the old tables nor the new ones: " << view[0].substr(0, 200);
        }

        // What dbfread sees is compared at the end, in one run of python for every round.
        const std::string snapshot = snapshotRoot + std::to_string(round) + "/";
        std::filesystem::create_directory(snapshot);
        for (std::size_t t = 0; t < c.tables.size(); ++t) {
            for (const char* ext : {".DBF", ".DBT"})
                std::filesystem::copy_file(ProgramFilePath(c.tables[t] + ext), snapshot + c.tables[t] + ext);
            snapshots.push_back(snapshot + c.tables[t] + ".DBF");
            knotViews.push_back(view[t]);
        }

        if (c.finishedByTheNextPurge) {
            platform::WriteProfileText(platform::KnotSection, "LstPurge", "100");
            (void)PurgeAppointments();
            // (Memos a killed copy left behind in the archive may put the copies' notes at
            // other blocks than a purge that was not killed.)
            EXPECT_EQ(KnotView(c.tables), newView) << "the next purge finishes the work";
        }
    }
    const std::vector<std::string> dbfread = storagetest::RowsByDbfread(snapshots);
    ASSERT_EQ(dbfread.size(), snapshots.size());
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        SCOPED_TRACE(snapshots[i]);
        EXPECT_EQ(dbfread[i], knotViews[i]);
    }
    std::string seen;
    for (const auto& [outcome, count] : outcomes) seen += outcome + " " + std::to_string(count) + "; ";
    EXPECT_GT(outcomes["old"], 0) << seen;
    EXPECT_GT(outcomes["new"], 0) << seen;
    EXPECT_GT(outcomes["killed inside"], 0) << seen << " (the write took " << took.count() << " us)";
    if (c.appends) {
        EXPECT_GT(outcomes["rows past the count cut"], 0) << seen;
    }
    std::cout << c.name << ": " << seen << "the write took " << took.count() << " us\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, KillTable, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
