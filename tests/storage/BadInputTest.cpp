// Damaged tables and failing writes: clear failure results, no crash, nothing lost on disk.
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace knot;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A dBASE header is 32 bytes, then 32 for each column, then one end byte. With 13 columns that
// gives 32 + 13 * 32 + 1 = 449.
constexpr std::size_t HeaderLength = 449;
constexpr std::size_t RowLength = 499;
// The leading 1 is the deletion mark that starts each row. The text columns follow it, so the
// first numeric column begins at 441.
constexpr std::size_t TypeOffset = 1 + 4 * 80 + 40 + 80;
// Six numeric columns of 8 bytes bring this to 489. The memo column takes the remaining 10 bytes
// up to RowLength, which is why the patches written there are exactly 10 characters long.
constexpr std::size_t NotesOffset = TypeOffset + 6 * 8;

class BadInputTest : public ::testing::Test {
public:
    // The members are public because the case functions reach them through a BadInputTest&, which
    // protected access would not allow.
    storagetest::ProgramDirFixture fx;
    std::string dbf() const { return fx.file("KNOTAN.DBF"); }
    std::string dbt() const { return fx.file("KNOTAN.DBT"); }

    void SetUp() override {
        ASSERT_TRUE(CreateEventsTable("KNOTAN"));
        // The returned row numbers are asserted because the tests address Ann as row 1 and Bob as
        // row 2, and compute file offsets from that order.
        ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Ann", "Birthday", Annual, 3, 4), "Call first"), 1);
        ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Bob", "Dentist", Appointment, 5, 6, 9, 30, 2025),
                                        "Bring cake"),
                  2);
    }

    // Overwrites bytes in place and keeps the file's length, so a case damages just the field it
    // names. The offset must lie within the file, or replace throws.
    void Patch(const std::string& file, std::size_t at, const std::string& bytes) {
        std::string content = ReadFile(file);
        content.replace(at, bytes.size(), bytes);
        WriteFile(file, content);
    }
    void Cut(const std::string& file, std::size_t size) { WriteFile(file, ReadFile(file).substr(0, size)); }
};

// What the events-list operations make of the table: the count and each of the first two rows
// ("-" for a failed read, which must come back cleared with empty notes).
std::string Summary() {
    std::string out = "count=" + std::to_string(EventCount());
    for (int n = 1; n <= 2; ++n) {
        // The record and notes start out filled with junk, so a failed read that leaves its
        // arguments untouched shows up as "not cleared" instead of passing for "-".
        EventRecord r = storagetest::MakeEvent("junk", "junk", 9, 9, 9, 9, 9, 9);
        NotesBuffer notes = "junk";
        bool read = ReadEvent(n, r, &notes);
        out += " " + std::to_string(n) + ":";
        if (read) out += std::string(r.NAME) + "[" + notes + "]";
        else out += storagetest::Describe(r) == "||0 0 0 0 0 0|0" && notes.empty() ? "-" : "not cleared";
    }
    return out;
}

TEST_F(BadInputTest, DamagedTablesGiveFailureResults) {
    // The rows begin at 449 and 948. Adding TypeOffset or NotesOffset gives the place of one
    // column in one row.
    const std::size_t firstRow = HeaderLength, secondRow = HeaderLength + RowLength;
    struct Case {
        const char* name;
        // Header patches use the dBASE layout: byte 0 is the version, 4 the row count, 8 the
        // header length, 10 the row length, numbers low byte first. "\xe8\x03" is thus 1000 rows,
        // and "\x61\x00" a header of 97 bytes, room for two columns. Strings holding a zero byte
        // need their length given, or they would end there.
        std::function<void(BadInputTest&)> damage;
        // Damage to the table's structure makes the whole table unreadable (count=0). A bad value
        // in a column fails its own row alone. A memo that can not be found leaves the row
        // readable with empty notes, unless its number is not a 32-bit number at all.
        std::string expected;
    } cases[] = {
        {"undamaged", [](BadInputTest&) {}, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"row length 0", [](BadInputTest& t) { t.Patch(t.dbf(), 10, std::string(2, '\0')); }, "count=0 1:- 2:-"},
        {"header length shorter than its columns",
         [](BadInputTest& t) { t.Patch(t.dbf(), 8, std::string("\x61\x00", 2)); }, "count=0 1:- 2:-"},
        {"header length beyond the file", [](BadInputTest& t) { t.Patch(t.dbf(), 8, "\xff\xff"); },
         "count=0 1:- 2:-"},
        {"columns overrun the row", [](BadInputTest& t) { t.Patch(t.dbf(), 10, std::string("\x64\x00", 2)); },
         "count=0 1:- 2:-"},
        {"a column of width 0", [](BadInputTest& t) { t.Patch(t.dbf(), 32 + 16, std::string(1, '\0')); },
         "count=0 1:- 2:-"},
        {"unknown version byte", [](BadInputTest& t) { t.Patch(t.dbf(), 0, "\x30"); }, "count=0 1:- 2:-"},
        {"file shorter than 32 bytes", [](BadInputTest& t) { t.Cut(t.dbf(), 20); }, "count=0 1:- 2:-"},
        {"empty file", [](BadInputTest& t) { t.Cut(t.dbf(), 0); }, "count=0 1:- 2:-"},
        {"memo file missing for a 0x83 table: the rows stay readable",
         [](BadInputTest& t) { ::unlink(t.dbt().c_str()); }, "count=2 1:Ann[] 2:Bob[]"},
        {"row count beyond the file", [](BadInputTest& t) { t.Patch(t.dbf(), 4, std::string("\xe8\x03\x00\x00", 4)); },
         "count=0 1:- 2:-"},
        {"last row cut short", [=](BadInputTest& t) { t.Cut(t.dbf(), secondRow + RowLength - 10); },
         "count=0 1:- 2:-"},
        {"record length beyond the columns' width", [](BadInputTest& t) { t.Patch(t.dbf(), 10, std::string("\xff\x01", 2)); },
         "count=0 1:- 2:-"},
        {"text in a numeric column", [=](BadInputTest& t) { t.Patch(t.dbf(), firstRow + TypeOffset, "   abc  "); },
         "count=2 1:- 2:Bob[Bring cake]"},
        {"text in the memo column", [=](BadInputTest& t) { t.Patch(t.dbf(), secondRow + NotesOffset, "  note 1  "); },
         "count=2 1:Ann[Call first] 2:-"},
        {"memo block beyond the memo file",
         [=](BadInputTest& t) { t.Patch(t.dbf(), secondRow + NotesOffset, "       999"); },
         "count=2 1:Ann[Call first] 2:Bob[]"},
        {"largest memo block number",
         [=](BadInputTest& t) { t.Patch(t.dbf(), secondRow + NotesOffset, "4294967295"); },
         "count=2 1:Ann[Call first] 2:Bob[]"},
        {"memo number too large for 32 bits",
         [=](BadInputTest& t) { t.Patch(t.dbf(), secondRow + NotesOffset, "9999999999"); },
         "count=2 1:Ann[Call first] 2:-"},
        {"memo with no end mark", [](BadInputTest& t) { t.Cut(t.dbt(), 2 * 512 + 10); },
         "count=2 1:Ann[Call first] 2:Bob[]"},
        {"memo file empty", [](BadInputTest& t) { t.Cut(t.dbt(), 0); }, "count=2 1:Ann[] 2:Bob[]"},
        {"memo column in a table marked as without memos", [](BadInputTest& t) { t.Patch(t.dbf(), 0, "\x03"); },
         "count=2 1:Ann[] 2:Bob[]"},
    };
    // Both files are written back before each case, so damage does not add up and a deleted memo
    // file returns.
    const std::string table = ReadFile(dbf()), memo = ReadFile(dbt());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dbf(), table);
        WriteFile(dbt(), memo);
        c.damage(*this);
        // Taken after the damage, since the reads must leave even a broken table as they found it
        // and not repair it.
        const std::string damagedTable = ReadFile(dbf()), damagedMemo = ReadFile(dbt());
        EXPECT_EQ(Summary(), c.expected);
        EXPECT_EQ(ReadFile(dbf()), damagedTable) << "reading changes nothing";
        EXPECT_EQ(ReadFile(dbt()), damagedMemo) << "reading changes nothing";
    }
}

using storagetest::FileSizeLimit;

TEST_F(BadInputTest, FailedWritesLeaveTheRowsOnDiskIntact) {
    const std::string table = ReadFile(dbf()), memo = ReadFile(dbt());
    struct Case {
        const char* name;
        // The largest size any file may reach, standing in for a full disk. A row takes 499 bytes,
        // so a limit of table.size() + 71 lets an append write 71 of them before it fails. A limit
        // of 500 ends 51 bytes into the first row.
        rlim_t limit;  // 0: none
        std::function<TableResult()> write;
        TableFailure expected;
        bool tableUnchanged, memoUnchanged;
        std::string after;
    } cases[] = {
        {"append past the end of a full disk", table.size(), [] { return AppendEvent().result; },
         TableFailure::FileTooLarge, true, true, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"append with room for part of a row: the part is cut off again", table.size() + 71,
         [] { return AppendEvent().result; }, TableFailure::FileTooLarge, true, true,
         "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"notes with room for part of a memo", memo.size() + 100,
         [] {
             EventRecord r;
             ReadEvent(2, r, nullptr);
             // 2000 characters need far more than the 100 bytes the limit leaves after the memo
             // file, so the write stops in the middle of the memo.
             NotesBuffer notes(2000, 'n');
             return ChangeEvent(2, r, &notes);
         },
         TableFailure::FileTooLarge, true, true, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"new notes on a full disk: neither the row nor its notes change", table.size(),
         [] {
             EventRecord r;
             ReadEvent(1, r, nullptr);
             // The changed name makes a half-done change visible: row 1 would fit under the limit
             // because it is rewritten in place, yet it must still read Ann when its notes can not
             // be stored.
             SetField(r.NAME, NameWidth, "Anne");
             NotesBuffer notes = "new notes";
             return ChangeEvent(1, r, &notes);
         },
         TableFailure::FileTooLarge, true, true, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"remove a row on a full disk", 500, [] { return RemoveEvent(1); }, TableFailure::FileTooLarge, true, true,
         "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"pack memos on a full disk", 500, [] { return PackEventNotes(); }, TableFailure::FileTooLarge, true, true,
         "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"number too wide for its column", 0,
         [] {
             EventRecord r;
             ReadEvent(1, r, nullptr);
             // Nine digits do not fit a numeric column 8 wide. The change must be refused, not
             // stored with digits missing.
             r.STARTYR = 123456789;
             return ChangeEvent(1, r, nullptr);
         },
         TableFailure::BadValue, true, true, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
        {"row number beyond the table", 0,
         [] {
             EventRecord r = storagetest::MakeEvent("Zed", "", 0, 1, 1);
             return ChangeEvent(3, r, nullptr);
         },
         TableFailure::NoSuchRow, true, true, "count=2 1:Ann[Call first] 2:Bob[Bring cake]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dbf(), table);
        WriteFile(dbt(), memo);
        TableResult result;
        {
            // The limit holds for the whole process, so it lives just for the write. If it lasted
            // longer, restoring the files for the next case could fail too. The optional leaves it
            // out where the case gives 0.
            std::optional<FileSizeLimit> limit;
            if (c.limit != 0) limit.emplace(c.limit);
            result = c.write();
        }
        EXPECT_EQ(FailureName(result.failure), FailureName(c.expected));
        EXPECT_EQ(ReadFile(dbf()) == table, c.tableUnchanged);
        EXPECT_EQ(ReadFile(dbt()) == memo, c.memoUnchanged);
        EXPECT_EQ(Summary(), c.after);
        EXPECT_FALSE(testsupport::Exists(fx.file("KNOTAN.BAK")));
    }
}

TEST_F(BadInputTest, AWriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    const std::string table = ReadFile(dbf());
    // The write runs in a child process, so that a signal ending it shows up in the wait status
    // and does not take the test program down.
    const pid_t child = ::fork();
    if (child == 0) {
        // As a program that has not touched SIGXFSZ: the default would end it.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // 100 bytes of room are less than a row, so the append first writes a part and then hits
        // the limit, the point at which SIGXFSZ is raised. Lowering the soft limit alone is enough
        // for this.
        limit.rlim_cur = table.size() + 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(AppendEvent().result.failure == TableFailure::FileTooLarge ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by SIGXFSZ has no exit code, so this is checked first and names the signal.
    // The next check then sees -1 in place of a code.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the append must report its failure";
    EXPECT_EQ(ReadFile(dbf()), table);
}

TEST(BadInputCreate, ATableWhoseCreationFailsLeavesNeitherFile) {
    storagetest::ProgramDirFixture fx;
    struct Case {
        const char* name;
        std::function<void()> obstacle;
    } cases[] = {
        {"a directory where the table goes", [&] { std::filesystem::create_directory(fx.file("KNOTAN.DBF")); }},
        {"a dangling link where the table goes",
         [&] { std::filesystem::create_symlink(fx.file("nowhere"), fx.file("KNOTAN.DBF")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the obstacle of the case before, as the link could not be created where the
        // directory still stands. For a link, remove_all removes the link itself.
        std::filesystem::remove_all(fx.file("KNOTAN.DBF"));
        c.obstacle();
        EXPECT_FALSE(CreateEventsTable("KNOTAN"));
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
            names += entry.path().filename().string() + " ";
        // The listing would also show a memo file left from the failed creation, or a file
        // "nowhere" made by writing through the dangling link.
        EXPECT_EQ(names, "KNOTAN.DBF ") << "only the obstacle";
    }
}

}  // namespace
