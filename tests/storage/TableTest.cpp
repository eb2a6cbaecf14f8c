// Tests of the table object: exact bytes written, liberal reading, row removal, memo packing.
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

using namespace knot;
using storagetest::Hex;
using storagetest::LeftPad;
using storagetest::RightPad;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr std::size_t HeaderLength = 32 + 13 * 32 + 1;  // 449
// In order: the deletion flag, four texts of 80, PHONE, EVENT, six numbers of 8 and the memo
// number of 10. Patches and expected bytes in the tests are computed from these sums, so a change
// of a column width has to be made here too.
constexpr std::size_t RowLength = 1 + 4 * 80 + 40 + 80 + 6 * 8 + 10;  // 499
// This is 489, the offset of the memo number within a row. The six number columns fill the 48
// bytes before it, from 441 on.
constexpr std::size_t NotesOffset = 1 + 4 * 80 + 40 + 80 + 6 * 8;

// A text with its trailing blanks shown as "~count".
std::string Visible(const std::string& text) {
    // For a text of blanks alone find_last_not_of gives npos, and adding 1 wraps it to 0, so the
    // result is just the count. Ann padded to 80 gives Ann~77.
    std::size_t end = text.find_last_not_of(' ') + 1;
    return text.substr(0, end) + (end < text.size() ? "~" + std::to_string(text.size() - end) : "");
}

// A text field without its trailing blanks.
std::string Trimmed(const char* text) {
    const std::string s(text);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class TableTest : public ::testing::Test {
public:
    storagetest::ProgramDirFixture fx;
    std::string dbf() const { return fx.file("KNOTAN.DBF"); }
    std::string dbt() const { return fx.file("KNOTAN.DBT"); }
    std::string path() const { return fx.file("KNOTAN"); }

    void SetUp() override { ASSERT_TRUE(CreateEventsTable("KNOTAN")); }

    // Replaces bytes of a file at an offset.
    static void Patch(const std::string& file, std::size_t at, const std::string& bytes) {
        // Rewrites the file whole with the given bytes laid over the old ones, so later offsets do
        // not shift. Beyond the end the file grows, with zeros in any gap.
        std::string content = ReadFile(file);
        if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
        content.replace(at, bytes.size(), bytes);
        WriteFile(file, content);
    }

    // "live|deleted NAME|...|block [failure:notes]" of row n read through a table object.
    std::string ReadThroughTable(int n) const {
        EventsTable t = EventsTable::Open(path());
        if (!t.IsOpen()) return "no table";
        EventRecord r;
        bool deleted = false;
        const TableResult rc = t.ReadRow(n, r, &deleted);
        std::string out = std::string(!rc ? FailureName(rc.failure) : deleted ? "deleted" : "live") + " " +
                          Visible(r.NAME) + "|" + Visible(r.EVENT) + "|";
        std::string rest = storagetest::Describe(r);
        // Describe starts with the name and event, already shown above with their blanks counted;
        // the text after its second bar is the numbers and the memo block.
        out += rest.substr(rest.find('|', rest.find('|') + 1) + 1);
        // A preset text shows whether a failed read leaves the buffer alone: block 0 gives [no
        // such row:untouched].
        NotesBuffer notes = "untouched";
        const TableResult memo = t.ReadMemo(r.NOTES, notes);
        out += " [" + std::string(FailureName(memo.failure)) + ":" + notes + "]";
        return out;
    }
};

TEST_F(TableTest, NewEventsTableHasTheBindingHeaderBytes) {
    // Numbers in the header are stored low byte first: c1 01 is 0x01c1 = 449 and f3 01 is 499. The
    // year is counted from 1900, so 7d = 125 stands for 2025.
    const std::string table = ReadFile(dbf());
    const std::string memo = ReadFile(dbt());
    struct Case {
        const char* name;
        const std::string* file;
        // Hex stops at the end of the file, so count may reach past it. Asking for 10 bytes from
        // the last header byte and getting 0d alone proves that nothing follows the header.
        std::size_t from, count;
        std::string expected;
    } cases[] = {
        {"header: version, date 2025-05-07, no rows, lengths 449 and 499, creation marks", &table, 0, 32,
         "83 7d 05 07 00 00 00 00 c1 01 f3 01 0d 02 00 00 54 46 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"first descriptor: NAME C 80", &table, 32, 32,
         "4e 41 4d 45 00 00 00 00 00 00 00 43 00 00 00 00 50 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"TYPE descriptor: N 8.0", &table, 32 + 6 * 32, 32,
         "54 59 50 45 00 00 00 00 00 00 00 4e 00 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"last descriptor: NOTES M 10", &table, 32 + 12 * 32, 32,
         "4e 4f 54 45 53 00 00 00 00 00 00 4d 00 00 00 00 0a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"header end byte, nothing after it", &table, HeaderLength - 1, 10, "0d"},
        {"memo file: next free block 1", &memo, 0, 8, "01 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(*c.file, c.from, c.count), c.expected);
    }
    EXPECT_EQ(memo.size(), 512u);
}

TEST_F(TableTest, WrittenRowsAndMemosHaveTheirExactBytes) {
    // A later date than the creation's shows that writing rows renews the header's date: 7d 05 07
    // becomes 7e 01 02.
    platform::SetClockForTesting(platform::LocalTime{2026, 1, 2, 9, 0, 0});
    // After the event come type, day, month, minutes, hours and start year, the order of the row's
    // number columns. Appointment is stored as 3.
    EventRecord dentist = storagetest::MakeEvent("Ann Smith", "Dentist", Appointment, 7, 5, 21, 5, 2025);
    SetField(dentist.PHONE, PhoneWidth, "555-0100");
    ASSERT_EQ(storagetest::AddEvent(dentist, "Call first"), 1);
    ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Bob", "Birthday", Annual, 31, 12, 0, 0, -1), ""), 2);

    const std::string table = ReadFile(dbf());
    // The memo text starts at 512 and has 10 bytes, so the two end marks are at 522 and 523 and
    // the zero padding begins at 524. With one block used the file ends at 1024.
    const std::string memo = ReadFile(dbt());
    ASSERT_EQ(table.size(), HeaderLength + 2 * RowLength) << "no end-of-file byte after the last row";
    const std::string blank80(80, ' ');
    struct Case {
        const char* name;
        std::string actual, expected;
    } cases[] = {
        {"header after close: date 2026-01-02, two rows", Hex(table, 0, 8), "83 7e 01 02 02 00 00 00"},
        {"appointment row",
         table.substr(HeaderLength, RowLength),
         " " + RightPad("Ann Smith", 80) + blank80 + blank80 + blank80 + RightPad("555-0100", 40) +
             RightPad("Dentist", 80) + LeftPad("3", 8) + LeftPad("7", 8) + LeftPad("5", 8) + LeftPad("21", 8) +
             LeftPad("5", 8) + LeftPad("2025", 8) + LeftPad("1", 10)},
        {"row without notes: memo column 0, negative number",
         table.substr(HeaderLength + RowLength + NotesOffset - 8, 18), LeftPad("-1", 8) + LeftPad("0", 10)},
        {"memo file: next free block 2", Hex(memo, 0, 4), "02 00 00 00"},
        {"memo at block 1 with its two end marks", memo.substr(512, 12), "Call first\x1a\x1a"},
        {"memo block padded with zeros", Hex(memo, 524, 4) + " size " + std::to_string(memo.size()),
         "00 00 00 00 size 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST_F(TableTest, ReadsWhatOtherWritersProduce) {
    ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Ann", "Dentist", Appointment, 7, 5, 21, 5, 2025),
                                    "Call first"),
              1);
    // Offset 449 is the deletion flag of the only row. The case with odd numbers patches from 441
    // within the row and covers TYPE, DAY and MONTH: a blank reads as 0, +7 as 7 and 5.0 as 5.
    const std::size_t row = HeaderLength;
    struct Case {
        const char* name;
        std::function<void(TableTest&)> damage;
        std::string expected;
    } cases[] = {
        {"as written: texts untrimmed, memo read", [](TableTest&) {},
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"memo number padded with zeros",
         [&](TableTest& t) { Patch(t.dbf(), row + NotesOffset, "0000000001"); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"memo number left-aligned", [&](TableTest& t) { Patch(t.dbf(), row + NotesOffset, "1         "); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"memo number blank: no notes", [&](TableTest& t) { Patch(t.dbf(), row + NotesOffset, "          "); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|0 [no such row:untouched]"},
        {"memo ended by a single 0x1A",
         [](TableTest& t) { Patch(t.dbt(), 512, std::string("Call first\x1a", 11) + std::string(501, '\0')); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"memo file not padded to a whole block",
         [](TableTest& t) { WriteFile(t.dbt(), ReadFile(t.dbt()).substr(0, 512 + 12)); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"numbers blank, with a plus sign or decimals",
         [&](TableTest& t) { Patch(t.dbf(), row + NotesOffset - 48, "        " "  +7    " "     5.0"); },
         "live Ann~77|Dentist~73|0 7 5 21 5 2025|1 [done:Call first]"},
        {"end-of-file byte after the last row",
         [](TableTest& t) { WriteFile(t.dbf(), ReadFile(t.dbf()) + "\x1a"); },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"file names in lower case",
         [](TableTest& t) {
             ::rename(t.dbf().c_str(), t.fx.file("knotan.dbf").c_str());
             ::rename(t.dbt().c_str(), t.fx.file("knotan.dbt").c_str());
         },
         "live Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
        {"row marked as deleted", [&](TableTest& t) { Patch(t.dbf(), row, "*"); },
         "deleted Ann~77|Dentist~73|3 7 5 21 5 2025|1 [done:Call first]"},
    };
    // Kept in memory because the cases change the files; both are put back before the next damage,
    // so the cases do not build on each other.
    const std::string table = ReadFile(dbf()), memo = ReadFile(dbt());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(fx.file("knotan.dbf").c_str());
        ::unlink(fx.file("knotan.dbt").c_str());
        // The lower-case names are removed first; a file left by the renaming case would otherwise
        // stand beside the restored upper-case one, and the next case would have two tables to
        // choose from.
        WriteFile(dbf(), table);
        WriteFile(dbt(), memo);
        c.damage(*this);
        EXPECT_EQ(ReadThroughTable(1), c.expected);
    }
}

TEST_F(TableTest, AppendAfterAnEndOfFileByteLeavesNone) {
    ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Ann", "", 0, 1, 1), ""), 1);
    WriteFile(dbf(), ReadFile(dbf()) + "\x1a");
    ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Bob", "", 0, 2, 2), ""), 2);
    // Row 2 starts at 948, where the end-of-file byte stood, and overwrites it: 449 + 2 * 499 =
    // 1447, not 1448.
    EXPECT_EQ(ReadFile(dbf()).size(), HeaderLength + 2 * RowLength);
    EXPECT_EQ(EventCount(), 2);
}

// Names of all rows read through the events list, separated by commas.
std::string Names() {
    std::string out;
    for (int n = 1; n <= EventCount(); ++n) {
        EventRecord r;
        ReadEvent(n, r, nullptr);
        out += (out.empty() ? "" : ",") + std::string(r.NAME);
    }
    return out;
}

TEST_F(TableTest, RemoveRowMovesLaterRowsUpAndShrinksTheFile) {
    struct Case {
        const char* name;
        int row;
        TableFailure result;
        std::string names;
    } cases[] = {
        {"middle row", 2, TableFailure::None, "Ann,Cid"},
        {"first row", 1, TableFailure::None, "Bob,Cid"},
        {"last row", 3, TableFailure::None, "Ann,Bob"},
        {"row 0", 0, TableFailure::NoSuchRow, "Ann,Bob,Cid"},
        {"row after the last", 4, TableFailure::NoSuchRow, "Ann,Bob,Cid"},
    };
    // The empty table; writing it back drops the rows of the previous case. The memo file needs no
    // such reset, because rows without notes leave it as it is.
    const std::string table = ReadFile(dbf());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dbf(), table);
        for (const char* name : {"Ann", "Bob", "Cid"}) storagetest::AddEvent(storagetest::MakeEvent(name, "", 0, 1, 1), "");
        EventsTable t = EventsTable::Open(path());
        TableLock lock = t.Lock();
        // Rows count from 1, so 0 and 4 are the nearest numbers outside the three rows. A refused
        // removal does not end the lock scope: End still succeeds afterwards.
        EXPECT_EQ(t.RemoveRow(c.row).failure, c.result);
        EXPECT_TRUE(lock.End());
        EXPECT_TRUE(t.Close());
        EXPECT_EQ(Names(), c.names);
        const bool removed = c.result == TableFailure::None;
        // Three rows take 1946 bytes and two take 1447. Header bytes 4 to 7 hold the count, which
        // must agree with the size.
        EXPECT_EQ(ReadFile(dbf()).size(), HeaderLength + (removed ? 2 : 3) * RowLength);
        EXPECT_EQ(Hex(ReadFile(dbf()), 4, 4), removed ? "02 00 00 00" : "03 00 00 00");
    }
}

// Whether another process can take the byte lock of a file.
bool OtherProcessCanLock(const std::string& file) {
    // The child asks for the lock, because a process does not conflict with its own record locks.
    // _exit ends it without running the test program's exit handlers or flushing output buffers
    // copied by fork.
    pid_t child = fork();
    if (child == 0) {
        int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        _exit(fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(TableTest, PackMemosKeepsOnlyLiveMemosAndTheOldFileAsBak) {
    storagetest::AddEvent(storagetest::MakeEvent("Ann", "", 0, 1, 1), "first note of Ann");
    storagetest::AddEvent(storagetest::MakeEvent("Bob", "", 0, 2, 2), "");
    storagetest::AddEvent(storagetest::MakeEvent("Cid", "", 0, 3, 3), std::string(600, 'c'));  // two blocks
    EventRecord ann;
    ReadEvent(1, ann, nullptr);
    // Changed notes go to a new block at the end: block 0 is the header, 1 the first note, 2 and 3
    // Cid's, and 4 the second note, five in all.
    NotesBuffer changed = "second note of Ann";
    ASSERT_EQ(WriteEvent(1, ann, &changed), 1);
    const std::string before = ReadFile(dbt());
    ASSERT_EQ(before.size(), 5u * 512) << "the first note stays as dead space until packed";

    EventsTable t = EventsTable::Open(path());
    TableLock lock = t.Lock();
    ASSERT_TRUE(t.PackMemos());
    // Still open and locked by the same object, on the new files.
    EXPECT_FALSE(OtherProcessCanLock(dbf()));
    EventRecord r;
    NotesBuffer notes;
    std::string seen;
    for (int n = 1; n <= t.RowCount(); ++n) {
        ASSERT_TRUE(t.ReadRow(n, r));
        // ReadMemo is not called for a row without notes, so without clearing the size of the row
        // before would be counted again: Bob would show 18 instead of 0.
        notes.clear();
        if (r.NOTES != 0) {
            ASSERT_TRUE(t.ReadMemo(r.NOTES, notes));
        }
        seen += std::string(r.NAME).substr(0, 3) + ":" + std::to_string(r.NOTES) + ":" +
                std::to_string(notes.size()) + " ";
    }
    // Packing numbers the memos anew in row order: Ann moves from block 4 to 1, and Cid starts at
    // 2, where 600 bytes and two end marks again take two blocks.
    EXPECT_EQ(seen, "Ann:1:18 Bob:0:0 Cid:2:600 ");
    EXPECT_TRUE(lock.End());
    EXPECT_TRUE(t.Close());

    EXPECT_EQ(ReadFile(fx.file("KNOTAN.BAK")), before);
    const std::string after = ReadFile(dbt());
    EXPECT_EQ(after.size(), 4u * 512);
    EXPECT_EQ(Hex(after, 0, 4), "04 00 00 00");
    EXPECT_EQ(after.find("first note"), std::string::npos);
    EXPECT_EQ(ReadFile(dbf()).size(), HeaderLength + 3 * RowLength);
}

TEST_F(TableTest, PackKeepsTheNotesOfANotesColumnOfAnotherType) {
    // Puts a dead memo in block 1, so the kept one lands in block 2 and a renumbering can be told
    // from an unchanged number.
    storagetest::AddEvent(storagetest::MakeEvent("Ann", "", 0, 1, 1), "dead");
    EventRecord ann;
    ReadEvent(1, ann, nullptr);
    NotesBuffer notes = "kept";
    ASSERT_EQ(WriteEvent(1, ann, &notes), 1);
    // Byte 11 of a descriptor is the column type; NOTES is the 13th column, so the offset is 32 +
    // 384 + 11 = 427. The row itself keeps its ten characters.
    Patch(dbf(), 32 + 12 * 32 + 11, "C");  // NOTES stored as a text column holding the block
    ASSERT_TRUE(PackEventNotes());
    NotesBuffer back;
    ASSERT_TRUE(ReadEvent(1, ann, &back));
    EXPECT_EQ(back, "kept");
    EXPECT_EQ(ann.NOTES, 1u) << "renumbered as a memo column would be";
}

TEST_F(TableTest, TakingTheLockSeesTheTableAsAnotherWriterLeftIt) {
    for (const char* name : {"Ann", "Bob", "Cid"}) storagetest::AddEvent(storagetest::MakeEvent(name, "", 0, 1, 1), "");
    EventsTable t = EventsTable::Open(path());
    ASSERT_EQ(t.RowCount(), 3);
    // Meanwhile another writer removes a row (a new file takes the name) and appends two.
    ASSERT_TRUE(RemoveEvent(1));
    storagetest::AddEvent(storagetest::MakeEvent("Dee", "", 0, 1, 1), "");
    storagetest::AddEvent(storagetest::MakeEvent("Eve", "", 0, 1, 1), "");
    TableLock lock = t.Lock();
    ASSERT_TRUE(lock.held());
    // Taking the lock brings the count up to date: 3 rows, less the one removed, plus the two
    // appended.
    ASSERT_EQ(t.RowCount(), 4);
    std::vector<EventRow> rows;
    ASSERT_TRUE(t.ReadAll(rows));
    std::string names;
    for (const EventRow& row : rows) names += std::string(row.record.NAME).substr(0, 3);
    EXPECT_EQ(names, "BobCidDeeEve");
    // A write through the object goes to the file now in place, and the count stays.
    EventRecord r = storagetest::MakeEvent("Bo2", "", 0, 1, 1);
    EXPECT_TRUE(t.ChangeRow(1, r));
    EXPECT_TRUE(lock.End());
    EXPECT_TRUE(t.Close());
    // Names goes by the file's name, so Bo2 appears only if ChangeRow wrote to the file now there;
    // had it written to the replaced one, row 1 would still be Bob.
    EXPECT_EQ(Names(), "Bo2,Cid,Dee,Eve");
}

TEST_F(TableTest, RecordsAreMappedAfreshWhenAnotherTableOfOtherColumnsTakesTheName) {
    storagetest::AddEvent(storagetest::MakeEvent("Ann", "Birthday", 0, 1, 2), "");
    EventsTable t = EventsTable::Open(path());
    EventRecord first;
    ASSERT_TRUE(t.ReadRow(1, first));
    ASSERT_EQ(Trimmed(first.NAME), "Ann");
    // Another program puts a table of as many columns in the place of the one open: the same
    // in another order, but a text column of its own first in the place of PHONE.
    std::vector<FieldSpec> columns;
    // Reversal puts NAME last, and REMARK makes up for PHONE in the count, so there are 13 columns
    // again and a check of the number of columns alone would miss the change.
    for (auto c = EventColumns().rbegin(); c != EventColumns().rend(); ++c)
        if (c->name != "PHONE") columns.push_back(*c);
    columns.insert(columns.begin(), FieldSpec{"REMARK", 'C', 12, 0});
    ASSERT_EQ(columns.size(), EventColumns().size());
    ASSERT_TRUE(Table::Create(fx.file("OTHER"), columns));
    {
        EventsTable other = EventsTable::Open(fx.file("OTHER"));
        ASSERT_TRUE(other.Append({NewRow{storagetest::MakeEvent("Zed", "Meeting", 0, 5, 6), "zed's"}}));
        EXPECT_TRUE(other.Close());
    }
    // The renames give both names to other files while t is still open on the old ones; t is not
    // told and has to find out by itself.
    ASSERT_EQ(::rename(fx.file("OTHER.DBT").c_str(), dbt().c_str()), 0);
    ASSERT_EQ(::rename(fx.file("OTHER.DBF").c_str(), dbf().c_str()), 0);
    std::vector<EventRow> rows;
    ASSERT_TRUE(t.ReadAll(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, RowState::Live);
    EXPECT_EQ(Trimmed(rows[0].record.NAME), "Zed");
    EXPECT_EQ(Trimmed(rows[0].record.EVENT), "Meeting");
    EXPECT_EQ(rows[0].record.DAY, 5);
    EXPECT_EQ(rows[0].record.MONTH, 6);
    EventRecord zed;
    ASSERT_TRUE(t.ReadRow(1, zed)) << "a read without the lock keeps the mapping the lock made";
    EXPECT_EQ(Trimmed(zed.NAME), "Zed");
    NotesBuffer notes;
    ASSERT_TRUE(t.ReadMemo(static_cast<std::uint32_t>(zed.NOTES), notes));
    EXPECT_EQ(notes, "zed's");
    // A change writes the record's fields into their own columns and leaves REMARK as it was.
    zed.DAY = 7;
    ASSERT_TRUE(t.ChangeRow(1, zed));
    TableRow generic;
    ASSERT_TRUE(t.ReadRow(1, generic));
    EXPECT_EQ(generic[0].text, std::string(12, ' '));
    EXPECT_EQ(generic.back().text.substr(0, 3), "Zed");
    EXPECT_TRUE(t.Close());
}

TEST_F(TableTest, TheDateOfChangeIsWrittenOnlyWhenChanged) {
    storagetest::AddEvent(storagetest::MakeEvent("Ann", "", 0, 1, 1), "note");
    const std::string before = ReadFile(dbf());
    // Moved on after the snapshot, so a header date written by one of the calls before the
    // comparison would show in the bytes.
    platform::SetClockForTesting(platform::LocalTime{2026, 3, 4, 9, 0, 0});
    EventRecord r;
    NotesBuffer notes;
    ASSERT_TRUE(ReadEvent(1, r, &notes));
    EXPECT_EQ(EventCount(), 1);
    {
        EventsTable t = EventsTable::Open(path());
        TableLock lock = t.Lock();
        std::vector<EventRow> rows;
        ASSERT_TRUE(t.ReadAll(rows));
        // The empty list needs its type spelled out, because Append takes lists of NewRow and of
        // TableRow.
        EXPECT_TRUE(t.Append(std::vector<NewRow>{})) << "an empty append writes nothing";
        EXPECT_TRUE(lock.End());
        EXPECT_TRUE(t.Close());
    }
    EXPECT_EQ(ReadFile(dbf()), before) << "reading and an empty append change nothing";

    // The record goes back just as it was read, and that counts as a change: the date becomes 7e
    // 03 04 with the count still 1.
    EXPECT_EQ(WriteEvent(1, r, nullptr), 1);
    EXPECT_EQ(Hex(ReadFile(dbf()), 0, 8), "83 7e 03 04 01 00 00 00");
}

TEST_F(TableTest, MemoTextLimitsAndMarks) {
    struct Case {
        const char* name;
        // The literal with the 0x1A byte is split because c and d are hex digits and would be read
        // into the escape. The one with a zero byte needs its length 5, or the string would
        // already end at ab.
        std::string text;
        std::string expected;  // size and the first characters read back
    } cases[] = {
        {"longer than a notes buffer: cut at 29999", std::string(30010, 'x'), "29999 xxx"},
        {"exactly 29999", std::string(29999, 'y'), "29999 yyy"},
        {"an end-of-file byte inside is stored as a blank", std::string("ab\x1a" "cd"), "5 ab "},
        {"a zero byte ends the text", std::string("ab\0cd", 5), "2 ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventsTable t = EventsTable::Open(path());
        ASSERT_TRUE(t.Append({NewRow{storagetest::MakeEvent("Ann", "", 0, 1, 1), c.text}}));
        EventRecord r;
        ASSERT_TRUE(t.ReadRow(t.RowCount(), r));
        NotesBuffer back;
        ASSERT_TRUE(t.ReadMemo(r.NOTES, back));
        EXPECT_EQ(std::to_string(back.size()) + " " + back.substr(0, 3), c.expected);
    }
    EventsTable t = EventsTable::Open(path());
    const std::string memoFile = ReadFile(dbt());
    EventRecord r = storagetest::MakeEvent("Bob", "", 0, 1, 1);
    // A block number left in the record has no say: the notes text passed beside it decides, so
    // the empty text stores 0 and not 7.
    r.NOTES = 7;
    ASSERT_TRUE(t.Append({NewRow{r, ""}}));
    ASSERT_TRUE(t.ReadRow(t.RowCount(), r));
    EXPECT_EQ(r.NOTES, 0u) << "empty notes: no memo";
    EXPECT_EQ(ReadFile(dbt()), memoFile) << "an empty text writes nothing";
    NotesBuffer untouched = "kept";
    EXPECT_EQ(t.ReadMemo(0, untouched).failure, TableFailure::NoSuchRow);
    EXPECT_EQ(untouched, "kept");
}

TEST_F(TableTest, GenericRowsReadATableOfOneTextColumn) {
    ASSERT_TRUE(Table::Create(fx.file("KNOTQ"), {{"QUOTE", 'C', 100, 0}}));
    EXPECT_FALSE(testsupport::Exists(fx.file("KNOTQ.DBT")));
    // One descriptor makes a header of 32 + 32 + 1 = 65 = 0x41 bytes, and a row is the flag plus
    // 100 = 101 = 0x65. The first byte is 03 here and 83 for the events table, which has a memo
    // column.
    EXPECT_EQ(Hex(ReadFile(fx.file("KNOTQ.DBF")), 0, 12), "03 7d 05 07 00 00 00 00 41 00 65 00");
    EXPECT_EQ(Table::Create(fx.file("KNOTQ"), {{"QUOTE", 'C', 100, 0}}).failure, TableFailure::Exists)
        << "never overwrites";

    EventsTable t = EventsTable::Open(fx.file("knotq"));
    ASSERT_TRUE(t.IsOpen());
    TableRow row(1);
    row[0].text = "  Haste makes waste.\r\n";
    ASSERT_TRUE(t.Append(std::vector<TableRow>{row}));
    TableRow back;
    EXPECT_TRUE(t.ReadRow(1, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].text, RightPad("  Haste makes waste.\r\n", 100));
    EventRecord r;
    EXPECT_TRUE(t.ReadRow(1, r));
    // The read succeeds although QUOTE is no field of the record, whose fields then come back
    // empty or 0.
    EXPECT_EQ(storagetest::Describe(r), "||0 0 0 0 0 0|0") << "no column matches a field";
}

// A memo file without its table is never replaced: the creation fails Exists and leaves it (the
// events files move it aside first). An existing table keeps its own memo file.
TEST(TableCreate, AMemoFileWithoutItsTableAndATablesOwnAreKept) {
    // A fixture of its own without KNOTAN, because the last check expects exactly two files in the
    // directory.
    storagetest::ProgramDirFixture fx;
    const std::vector<FieldSpec> columns = {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}};
    testsupport::WriteFile(fx.file("LEFT.DBT"), std::string(1024, 'x'));
    EXPECT_EQ(Table::Create(fx.file("LEFT"), columns).failure, TableFailure::Exists);
    EXPECT_EQ(ReadFile(fx.file("LEFT.DBT")), std::string(1024, 'x'));
    EXPECT_FALSE(testsupport::Exists(fx.file("LEFT.DBF")));
    std::filesystem::remove(fx.file("LEFT.DBT"));
    ASSERT_TRUE(Table::Create(fx.file("LEFT"), columns));
    const std::string emptyMemoFile = ReadFile(fx.file("LEFT.DBT"));
    EXPECT_EQ(emptyMemoFile.size(), dbf::MemoBlockSize);
    EXPECT_EQ(Hex(emptyMemoFile, 0, 4), "01 00 00 00");

    {
        EventsTable t = EventsTable::Open(fx.file("LEFT"));
        TableRow row{TableValue{"Ann", 0, 0}, TableValue{"", 0, 0}};
        ASSERT_TRUE(t.Append(std::vector<TableRow>{row}));
        EventRecord r;
        // Notes are written so that the memo file differs from a newly created one; otherwise a
        // second Create that replaced it would go unseen.
        const NotesBuffer notes = "kept";
        ASSERT_TRUE(t.ReadRow(1, r));
        ASSERT_TRUE(t.ChangeRow(1, r, &notes));
    }
    const std::string memoFile = ReadFile(fx.file("LEFT.DBT"));
    EXPECT_EQ(Table::Create(fx.file("LEFT"), columns).failure, TableFailure::Exists);
    EXPECT_EQ(ReadFile(fx.file("LEFT.DBT")), memoFile);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"LEFT.DBF", "LEFT.DBT"})) << "nothing left beside the table";
}

TEST(TableCreate, RejectsInvalidColumns) {
    storagetest::ProgramDirFixture fx;
    struct Case {
        const char* name;
        std::vector<FieldSpec> fields;
        TableFailure expected;
    } cases[] = {
        {"no columns", {}, TableFailure::BadColumns},
        {"name of 11 characters", {{"ABCDEFGHIJK", 'C', 10, 0}}, TableFailure::BadColumns},
        {"empty name", {{"", 'C', 10, 0}}, TableFailure::BadColumns},
        {"unknown type", {{"X", 'Q', 10, 0}}, TableFailure::BadColumns},
        {"text of width 0", {{"X", 'C', 0, 0}}, TableFailure::BadColumns},
        {"number wider than 20", {{"X", 'N', 21, 0}}, TableFailure::BadColumns},
        {"memo width is made 10", {{"X", 'M', 3, 0}}, TableFailure::None},
    };
    // Numbers the names T1 to T7, one per case, so a table made by one case cannot make another
    // fail Exists.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Table::Create(fx.file("T" + std::to_string(++i)), c.fields).failure, c.expected);
    }
    // T7 is the last case and the one that succeeds, so a case put before it changes this name.
    // Byte 11 of its descriptor is the type M = 4d, byte 16 the width 0a = 10 in place of the 3
    // asked for.
    std::string memoTable = ReadFile(fx.file("T7.DBF"));
    EXPECT_EQ(Hex(memoTable, 32 + 11, 1) + " " + Hex(memoTable, 32 + 16, 1), "4d 0a");
}

}  // namespace
