// Tests of the table object's ownership: moved-from and closed objects, lock scopes, and what a killed append leaves.
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

using namespace knot;
using storagetest::MakeEvent;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The file header takes 32 bytes, each of the 13 column descriptors 32 more, and one end byte
// follows: 449. A file of n rows is 449 + n * 499 bytes long.
constexpr std::size_t HeaderLength = 32 + 13 * 32 + 1;
constexpr std::size_t RowLength = 499;

// Every file of a directory with its bytes.
std::map<std::string, std::string> Files(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

// Whether another process can take the byte lock of a file now.
bool OtherProcessCanLock(const std::string& file) {
    // Record locks set with F_SETLK belong to a process and do not conflict within it, and closing
    // any descriptor of the file drops them. The attempt therefore runs in a child, which inherits
    // none of its parent's locks and gives up its own when it exits.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        // The braces zero l_start, so the request covers byte 0 alone. F_SETLK fails at once
        // instead of waiting, so the probe cannot hang on a held lock.
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives each test a table of two rows: Ann in row 1 with notes, Bob in row 2 without.
// CreateEventsTable gets a bare name, which works because fx has set the program directory before
// SetUp runs.
class TableObject : public ::testing::Test {
public:
    storagetest::ProgramDirFixture fx;
    std::string path() const { return fx.file("KNOTAN"); }
    void SetUp() override {
        ASSERT_TRUE(CreateEventsTable("KNOTAN"));
        ASSERT_EQ(storagetest::AddEvent(MakeEvent("Ann", "Birthday", Annual, 3, 4), "Call first"), 1);
        ASSERT_EQ(storagetest::AddEvent(MakeEvent("Bob", "Dentist", Appointment, 5, 6), ""), 2);
    }
};

// Every operation on an object that holds no table, with its failure.
std::string Everything(EventsTable& table) {
    // Row 1 exists in the fixture's table, so a call that still reached it would not answer that
    // the table is closed. The results are joined in call order, so one comparison shows which
    // call differs.
    EventRecord r = MakeEvent("Zed", "", Annual, 1, 1);
    const NotesBuffer notes = "notes";
    NotesBuffer memo;
    TableRow row;
    std::vector<EventRow> rows;
    std::string out;
    auto add = [&out](const char* what, TableResult result) {
        out += std::string(what) + ":" + std::string(FailureName(result.failure)) + " ";
    };
    add("ReadRow", table.ReadRow(1, r));
    add("ReadRow", table.ReadRow(1, row));
    add("ReadMemo", table.ReadMemo(1, memo));
    add("ReadAll", table.ReadAll(rows));
    add("Append", table.Append({NewRow{r, "notes"}}));
    add("Append", table.Append(std::vector<TableRow>{row}));
    add("Rewrite", table.Rewrite({2, 1}));
    add("RemoveRow", table.RemoveRow(1));
    add("ChangeRow", table.ChangeRow(1, r, &notes));
    add("PackMemos", table.PackMemos());
    // The scope is kept in a variable because both its result and its End are asked. Close comes
    // last, as the one call that reports success here.
    TableLock lock = table.Lock();
    add("Lock", lock.result());
    add("End", lock.End());
    add("Close", table.Close());
    return out + std::to_string(table.RowCount()) + " " + std::to_string(table.Fields().size()) + " [" +
           table.FilePath() + "]";
}

// Close on an object without a table is done, not a failure. The tail is the row count 0, no
// columns and an empty path.
constexpr const char* NothingReached =
    "ReadRow:table closed ReadRow:table closed ReadMemo:table closed ReadAll:table closed Append:table closed "
    "Append:table closed Rewrite:table closed RemoveRow:table closed ChangeRow:table closed PackMemos:table closed "
    "Lock:table closed End:table closed Close:done 0 0 []";

TEST_F(TableObject, AMovedFromOrClosedTableReachesNoFile) {
    const auto before = Files(fx.dir.path());
    struct Case {
        const char* name;
        std::function<void(EventsTable& left, EventsTable& kept)> make;
    } cases[] = {
        {"moved from by construction", [this](EventsTable& left, EventsTable& kept) {
             // A local object is built from left so that the move constructor runs; kept exists
             // already and takes the table over by assignment.
             left = EventsTable::Open(path());
             EventsTable moved(std::move(left));
             kept = std::move(moved);
         }},
        {"moved from by assignment", [this](EventsTable& left, EventsTable& kept) {
             left = EventsTable::Open(path());
             kept = std::move(left);
         }},
        {"closed", [this](EventsTable& left, EventsTable&) {
             left = EventsTable::Open(path());
             // ASSERT_TRUE returns from the lambda alone, which must therefore return void; the
             // test body goes on.
             ASSERT_TRUE(left.Close());
         }},
        {"never opened", [](EventsTable&, EventsTable&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventsTable left, kept;
        c.make(left, kept);
        EXPECT_FALSE(left.IsOpen());
        EXPECT_EQ(Everything(left), NothingReached);
        // Compared before the table in kept is used, because the block below does write.
        EXPECT_EQ(Files(fx.dir.path()), before) << "no file was touched";
        if (kept.IsOpen()) {
            // The object moved to owns the table: it reads and writes it.
            EXPECT_EQ(kept.RowCount(), 2);
            EXPECT_TRUE(kept.RemoveRow(2));
            EXPECT_TRUE(kept.Close());
            EXPECT_EQ(storagetest::RowsByKnot(path()), "Ann[Call first]");
            // Puts Bob back as row 2, so the next case starts from the bytes in before; the fixed
            // clock keeps the header's date the same too.
            ASSERT_EQ(storagetest::AddEvent(MakeEvent("Bob", "Dentist", Appointment, 5, 6), ""), 2);
        }
    }
    EventsTable missing = EventsTable::Open(fx.file("NOSUCH"));
    EXPECT_EQ(missing.OpenResult().failure, TableFailure::Missing);
    EXPECT_EQ(missing.OpenResult().error, ENOENT);
}

TEST_F(TableObject, ALockScopeHoldsTheLockUntilItEndsAndOutlivesItsTable) {
    EventsTable table = EventsTable::Open(path());
    {
        TableLock lock = table.Lock();
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(OtherProcessCanLock(fx.file("KNOTAN.DBF")));
        // Verbs within the scope work under its lock and leave it held.
        EXPECT_TRUE(table.Append({NewRow{MakeEvent("Cid", "", Annual, 1, 1), ""}}));
        EXPECT_FALSE(OtherProcessCanLock(fx.file("KNOTAN.DBF")));
        TableLock moved = std::move(lock);
        // Reading lock after the move is intended: the moved-from scope must report that it holds
        // nothing, and its End must not release what moved now holds.
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.End().failure, TableFailure::Closed) << "a moved-from scope ends nothing";
        EXPECT_FALSE(OtherProcessCanLock(fx.file("KNOTAN.DBF")));
        EXPECT_TRUE(moved.End());
        EXPECT_TRUE(OtherProcessCanLock(fx.file("KNOTAN.DBF")));
    }
    // A verb outside a scope takes the lock for itself and lets it go.
    EXPECT_TRUE(table.RemoveRow(3));
    EXPECT_TRUE(OtherProcessCanLock(fx.file("KNOTAN.DBF")));

    TableLock lock = table.Lock();
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(table.Close());
    EXPECT_TRUE(OtherProcessCanLock(fx.file("KNOTAN.DBF"))) << "closing lets the lock go";
    EXPECT_EQ(lock.End().failure, TableFailure::Closed) << "the scope of a closed table reaches no file";
}

TEST_F(TableObject, WhileAnotherProgramHoldsTheLockChangesFailAndReadsGoOn) {
    // The lock is held here on purpose: the work gives up after a short wait, not the full one.
    platform::SetLockWaitForTesting(100);
    // The pipe orders the two processes: the read below blocks until the child has tried for the
    // lock and written y or n, so the checks cannot run too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        EventsTable held = EventsTable::Open(path());
        TableLock lock = held.Lock();
        (void)!::write(ready[1], lock.held() ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // Taken once the holder has the lock, so whatever its opening did is already in the snapshot.
    const auto before = Files(fx.dir.path());
    EventsTable table = EventsTable::Open(path());
    TableLock lock = table.Lock();
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.result().failure, TableFailure::Busy);
    std::vector<EventRow> rows;
    EXPECT_TRUE(table.ReadAll(rows)) << "a read goes on without the lock";
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(table.Append({NewRow{MakeEvent("Cid", "", Annual, 1, 1), ""}}).failure, TableFailure::Busy);
    EventRecord r = rows[0].record;
    EXPECT_EQ(table.ChangeRow(1, r).failure, TableFailure::Busy);
    EXPECT_EQ(lock.End().failure, TableFailure::Busy);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(Files(fx.dir.path()), before);
}

// What a killed append leaves: its rows past the count and the header's append mark (byte 14).
// The next open that can take the lock cuts them off, so dbfread, which reads to the end of the
// file, sees the rows knot sees. Rows past the count without the mark are another program's
// append on its way and stay; an end-of-file byte stays as well.
TEST_F(TableObject, RowsAKilledAppendLeftPastTheCountAreCutAtTheNextOpen) {
    const std::string table = ReadFile(fx.file("KNOTAN.DBF"));
    ASSERT_EQ(table.size(), HeaderLength + 2 * RowLength);
    // One live row: a blank as the deletion flag and 498 more bytes, with the name in bytes 1 to
    // 80. Its first 100 bytes thus hold the whole name, which is why dbfread lists Ghost twice in
    // the first case.
    const std::string extraRow = " " + storagetest::RightPad("Ghost", RowLength - 1);
    std::string marked = table;
    marked[14] = 1;
    struct Case {
        const char* name;
        std::string bytes;
        // The untouched file has 449 + 2 * 499 = 1447 bytes. The first case starts at 1447 + 499 +
        // 100 = 2046 and is cut back to 1447; the third keeps its 1946 and the fourth its 1448.
        std::size_t sizeAfter;
        std::string dbfreadBefore;
    } cases[] = {
        {"a whole row and a part of one, marked", marked + extraRow + extraRow.substr(0, 100), table.size(),
         "Ann[Call first], Bob, Ghost, Ghost"},
        {"marked, nothing past the count", marked, table.size(), "Ann[Call first], Bob"},
        {"a row without the mark: another program's, left alone", table + extraRow, table.size() + RowLength,
         "Ann[Call first], Bob, Ghost"},
        {"an end-of-file byte without the mark stays", table + "\x1a", table.size() + 1, "Ann[Call first], Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(fx.file("KNOTAN.DBF"), c.bytes);
        EXPECT_EQ(storagetest::RowsByDbfread({fx.file("KNOTAN.DBF")}).at(0), c.dbfreadBefore);
        {
            // Opening alone does the cutting; no verb that writes is called. The braces end the
            // object before the file's bytes are read.
            const EventsTable opened = EventsTable::Open(path());
            EXPECT_EQ(opened.RowCount(), 2);
        }
        const std::string after = ReadFile(fx.file("KNOTAN.DBF"));
        EXPECT_EQ(after.size(), c.sizeAfter);
        EXPECT_EQ(after[14], 0) << "the mark goes with the rows";
        // A file back at its first size must match it byte for byte, so the cut leaves the
        // header's date and count as they were. The unmarked cases keep their extra bytes and are
        // not compared.
        if (c.sizeAfter == table.size()) {
            EXPECT_EQ(after, table);
            EXPECT_EQ(storagetest::RowsByDbfread({fx.file("KNOTAN.DBF")}).at(0), storagetest::RowsByKnot(path()));
        }
    }
}

}  // namespace
