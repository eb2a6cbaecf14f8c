// A pack of the memo file killed at each of its steps: after the next open every row has its own notes.
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace knot;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr int Rows = 40;

// Set in the parent before the fork, since the child works on its own copy of the memory as it was
// at that moment.
WriteStep killAt = WriteStep::MarkerWritten;
void KillHere(WriteStep step) {
    // Status 0 tells the parent that the step was reached; at the other steps the hook returns and
    // the pack goes on.
    if (step == killAt) ::_exit(0);  // as a kill would: no clean-up of any kind
}

// The row number in the text shows up notes that landed at another row. The lengths differ too:
// row 1 gets 37 dots, row 24 gets 888, and row 25 starts over with 925 % 900 = 25.
std::string NotesOf(int row) { return "notes of row " + std::to_string(row) + std::string(row * 37 % 900, '.'); }

// Every row whose notes are not its own, and every file of the directory but the table's own.
std::string Damage(const storagetest::ProgramDirFixture& fx) {
    // Stays empty when nothing is wrong, so a failed comparison prints the list of faults.
    std::string wrong;
    const int count = EventCount();
    if (count != Rows) wrong += "count " + std::to_string(count) + "; ";
    for (int n = 1; n <= count; ++n) {
        EventRecord r;
        NotesBuffer notes;
        if (!ReadEvent(n, r, &notes) || notes != NotesOf(n)) wrong += "row " + std::to_string(n) + "; ";
    }
    // Comes after the rows are read, because opening the table is what settles an interrupted
    // pack; before that, the staged files and the marker may rightly be there.
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "KNOTAN.DBF" && name != "KNOTAN.DBT" && name != "KNOTAN.BAK") wrong += "left behind: " + name + "; ";
    }
    return wrong;
}

TEST(PackKill, EveryRowKeepsItsNotesWhereverThePackIsKilled) {
    storagetest::ProgramDirFixture fx;
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    // Rows with notes, then half of them given new notes, so that packing renumbers the memos.
    for (int n = 1; n <= Rows; ++n)
        ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Row" + std::to_string(n), "", 0, 1, 1), "old"), n);
    for (int n = 1; n <= Rows; ++n) {
        EventRecord r;
        ASSERT_TRUE(ReadEvent(n, r, nullptr));
        NotesBuffer notes = NotesOf(n);
        ASSERT_EQ(WriteEvent(n, r, &notes), 1);
    }
    // Both files are saved as a pair before the first pack: the rows point into this memo file, so
    // each case must put back both.
    const std::string table = ReadFile(fx.file("KNOTAN.DBF")), memo = ReadFile(fx.file("KNOTAN.DBT"));
    // Makes sure that the starting state is whole, so that damage found later comes from the pack.
    ASSERT_EQ(Damage(fx), "");

    struct Case {
        const char* name;
        WriteStep step;
    } cases[] = {
        {"killed once the marker is written, the new files unfinished", WriteStep::MarkerWritten},
        {"killed with the new files complete, before the first rename", WriteStep::NewFilesComplete},
        {"killed between the two renames", WriteStep::MemoRenamed},
        {"killed after the second rename, the marker still there", WriteStep::TableRenamed},
        {"killed after the marker was removed", WriteStep::MarkerRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A BAK left by the previous case could otherwise serve a recovery that this case's own
        // pack did not provide for.
        std::filesystem::remove(fx.file("KNOTAN.BAK"));
        WriteFile(fx.file("KNOTAN.DBF"), table);
        WriteFile(fx.file("KNOTAN.DBT"), memo);
        killAt = c.step;
        const pid_t child = ::fork();
        if (child == 0) {
            // Set only in the child; the parent has no hook, so its own pack further down runs to
            // the end.
            Table::SetWriteStepHookForTesting(KillHere);
            (void)PackEventNotes();
            ::_exit(3);  // not killed: the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A pack that returns makes the child exit with 3, so a step that is no longer reached
        // fails here instead of passing as an undisturbed pack.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pack did not reach its step";
        EXPECT_EQ(Damage(fx), "");
        EXPECT_TRUE(PackEventNotes()) << "a later pack works";
        // The recovered files must also survive being packed again, not just being read once.
        EXPECT_EQ(Damage(fx), "");
    }
}

}  // namespace

namespace {

// A pack killed between its two renames, in a child; the table's directory then holds the new
// memo file, the old table, the staged new table and the marker.
void KillBetweenTheRenames() {
    // The ASSERT macros below return from this function only, and they need it to return void; a
    // caller goes on after a failure here.
    killAt = WriteStep::MemoRenamed;
    const pid_t child = ::fork();
    if (child == 0) {
        Table::SetWriteStepHookForTesting(KillHere);
        (void)PackEventNotes();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pack did not reach its step";
}

std::string StagedTable(const storagetest::ProgramDirFixture& fx) {
    // Only the start of the name is compared, since more may follow it. The result is a full path,
    // or empty when there is no such file.
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
        if (entry.path().filename().string().rfind("KNOTAN.DBF.knot.tmp", 0) == 0) return entry.path().string();
    return "";
}

TEST(PackKill, TheMarkerTellsTheFilesByContent) {
    storagetest::ProgramDirFixture fx;
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    for (int n = 1; n <= Rows; ++n) {
        ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Row" + std::to_string(n), "", 0, 1, 1), "old"), n);
        EventRecord r;
        ASSERT_TRUE(ReadEvent(n, r, nullptr));
        NotesBuffer notes = NotesOf(n);
        ASSERT_EQ(WriteEvent(n, r, &notes), 1);
    }
    const std::string table = ReadFile(fx.file("KNOTAN.DBF")), memo = ReadFile(fx.file("KNOTAN.DBT"));

    {
        SCOPED_TRACE("the staged table lost (swept as a stale file): the old memo file comes back from BAK");
        KillBetweenTheRenames();
        const std::string staged = StagedTable(fx);
        ASSERT_NE(staged, "");
        // With the staged table gone the pack can't be finished, and the old table does not fit
        // the new memo file, so the only way to a matching pair is back.
        std::filesystem::remove(staged);
        EXPECT_EQ(Damage(fx), "");
        EXPECT_EQ(ReadFile(fx.file("KNOTAN.DBT")), memo);
    }
    {
        SCOPED_TRACE("the table changed by hand since: neither pair, the open refuses and touches nothing");
        // The first part ended with a recovery, so table, memo and BAK are all reset before the
        // second kill.
        WriteFile(fx.file("KNOTAN.DBF"), table);
        WriteFile(fx.file("KNOTAN.DBT"), memo);
        std::filesystem::remove(fx.file("KNOTAN.BAK"));
        KillBetweenTheRenames();
        std::filesystem::remove(StagedTable(fx));
        std::string edited = ReadFile(fx.file("KNOTAN.DBF"));
        // Flipping one bit leaves the size as it was, so a check of the length alone would take
        // this for the old table.
        edited[edited.size() - 3] ^= 1;  // same length, other bytes
        WriteFile(fx.file("KNOTAN.DBF"), edited);
        // Read after the kill, so this is the packed memo file; the refused open must not swap the
        // old one back in.
        const std::string newMemo = ReadFile(fx.file("KNOTAN.DBT"));
        const EventsTable opened = EventsTable::Open(fx.file("KNOTAN"));
        EXPECT_EQ(opened.OpenResult().failure, TableFailure::Damaged);
        EXPECT_EQ(ReadFile(fx.file("KNOTAN.DBF")), edited);
        EXPECT_EQ(ReadFile(fx.file("KNOTAN.DBT")), newMemo);
        // The marker has to outlast the refusal: without it, a later open would have nothing to
        // tell it that the two files do not belong together.
        EXPECT_TRUE(std::filesystem::exists(fx.file("KNOTAN.PCK")));
    }
}

}  // namespace
