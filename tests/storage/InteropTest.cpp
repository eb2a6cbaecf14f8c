// Tables exchanged with Debian's python3-dbf and python3-dbfread, run for real.
#include "storage/EventsFiles.h"

#include "StorageTestSupport.h"
#include "platform/Files.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

namespace {

using namespace knot;
using storagetest::AddEvent;
using storagetest::MakeEvent;
using testsupport::RunCommand;
using testsupport::ShellQuote;

// Prints every row of a table, one line each: the values joined by "|", texts stripped.
constexpr const char* ReadWithDbf = R"(
import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
print(",".join(table.field_names))
for row in table:
    print("|".join(v.strip() if isinstance(v, str) else repr(v) for v in row))
table.close()
)";

// No line of field names comes first, unlike the other reader's output. The strict setting makes a
// byte that cannot be decoded an error instead of a replaced character, and a value that is not
// text goes through repr, so a missing one prints as None while an empty text prints as nothing.
constexpr const char* ReadWithDbfread = R"(
import sys, dbfread
for row in dbfread.DBF(sys.argv[1], char_decode_errors="strict"):
    print("|".join(v.strip() if isinstance(v, str) else repr(v) for v in row.values()))
)";

// The three rows differ in their notes: a text with a line break inside, an empty text, and 1500
// characters, which need three memo blocks of 512 bytes.
constexpr const char* WriteWithDbf = R"(
import sys, dbf
table = dbf.Table(sys.argv[1], "NAME C(80); ADDRESS1 C(80); ADDRESS2 C(80); ADDRESS3 C(80); PHONE C(40); "
                  "EVENT C(80); TYPE N(8,0); DAY N(8,0); MONTH N(8,0); MINUTES N(8,0); HOURS N(8,0); "
                  "STARTYR N(8,0); NOTES M", dbf_type="db3")
table.open(dbf.READ_WRITE)
table.append(("Ann", "1 High St", "", "", "555-0100", "Birthday", 0, 3, 4, 0, 0, 1960, "Call first\r\nthen visit"))
table.append(("Bob", "", "", "", "", "Dentist", 3, 5, 6, 21, 5, 2025, ""))
table.append(("Cid", "", "", "", "", "Weekly chores", 4, 6, 0, 0, 0, 0, "x" * 1500))
table.close()
)";

// Rows given without a NOTES value: python-dbf leaves their memo numbers blank.
constexpr const char* WriteWithDbfNoNotes = R"(
import sys, dbf
table = dbf.Table(sys.argv[1], "NAME C(80); ADDRESS1 C(80); ADDRESS2 C(80); ADDRESS3 C(80); PHONE C(40); "
                  "EVENT C(80); TYPE N(8,0); DAY N(8,0); MONTH N(8,0); MINUTES N(8,0); HOURS N(8,0); "
                  "STARTYR N(8,0); NOTES M", dbf_type="db3")
table.open(dbf.READ_WRITE)
table.append({"name": "Ann", "event": "Birthday", "type": 0, "day": 3, "month": 4, "startyr": 1960})
table.append({"name": "Bob", "event": "Dentist", "type": 3, "day": 5, "month": 6, "minutes": 21, "hours": 5,
              "startyr": 2025})
table.close()
)";

// On success the result is the script's output alone, so a script that prints nothing must give an
// empty string. On failure the exit code and the error text are appended, which makes the
// comparison fail and shows python's traceback in the test's message.
std::string Python(const testsupport::TempDir& dir, const char* script, const std::string& table) {
    testsupport::WriteFile(dir.file("script.py"), script);
    auto result = RunCommand("/usr/bin/python3 " + ShellQuote(dir.file("script.py")) + " " + ShellQuote(table));
    return result.out + (result.exitCode == 0 ? "" : "exit " + std::to_string(result.exitCode) + ": " + result.err);
}

// Row numbers start at 1. A row that cannot be read becomes a line of its own, so the rows after
// it still show up in the comparison.
std::string AllRows() {
    std::string out;
    for (int n = 1; n <= EventCount(); ++n) {
        EventRecord r;
        NotesBuffer notes;
        if (!ReadEvent(n, r, &notes)) out += "unreadable\n";
        else out += storagetest::Describe(r) + " [" + (notes.size() > 100 ? std::to_string(notes.size()) : notes) + "]\n";
    }
    return out;
}

TEST(Interop, PythonDbfReadsTablesWeWrite) {
    storagetest::ProgramDirFixture fx;
    testsupport::TempDir scripts;
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Created);
    AddEvent(MakeEvent("Ann", "Birthday", Annual, 3, 4, 0, 0, 1960), "Call first\r\nthen visit");
    // After the type come day, month, minutes, hours and start year: 5, 6, 21, 5, 2025 is 5 June
    // 2025, minute 21 of hour 5.
    AddEvent(MakeEvent("Bob", "Dentist", Appointment, 5, 6, 21, 5, 2025), "");
    AddEvent(MakeEvent("Cid", "Weekly chores", Weekly, 6, 0), std::string(1500, 'x'));
    // Bob is the row without notes, which python3-dbf could not read, so he has to go before that
    // reader runs. Cid moves up from row 3 to row 2, the number used from here on.
    ASSERT_TRUE(RemoveEvent(2));
    EventRecord cid;
    ReadEvent(2, cid, nullptr);
    NotesBuffer shorter = "Bins out";
    WriteEvent(2, cid, &shorter);
    // The short notes have replaced the 1500 characters, so the pack has dead space to remove, and
    // both readers must still find each row's notes afterwards.
    ASSERT_TRUE(PackEventNotes());

    const std::string table = fx.file("KNOTAN.DBF");
    EXPECT_EQ(Python(scripts, ReadWithDbf, table),
              "name,address1,address2,address3,phone,event,type,day,month,minutes,hours,startyr,notes\n"
              "Ann|||||Birthday|0|3|4|0|0|1960|Call first\r\nthen visit\n"
              "Cid|||||Weekly chores|4|6|0|0|0|0|Bins out\n");
    EXPECT_EQ(Python(scripts, ReadWithDbfread, table),
              "Ann|||||Birthday|0|3|4|0|0|1960|Call first\r\nthen visit\n"
              "Cid|||||Weekly chores|4|6|0|0|0|0|Bins out\n");
}

// Rows without notes keep the memo number 0, which python3-dbf 0.96 cannot read (a TypeError);
// python3-dbfread reads every table we write.
TEST(Interop, PythonDbfreadReadsRowsWithoutNotes) {
    storagetest::ProgramDirFixture fx;
    testsupport::TempDir scripts;
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Created);
    AddEvent(MakeEvent("Ann", "Birthday", Annual, 3, 4, 0, 0, 1960), "");
    AddEvent(MakeEvent("Bob", "Dentist", Appointment, 5, 6, 21, 5, 2025), "Floss");
    AddEvent(MakeEvent("Cid", "Weekly chores", Weekly, 6, 0), "");
    // For a row without notes dbfread gives None, not an empty text.
    EXPECT_EQ(Python(scripts, ReadWithDbfread, fx.file("KNOTAN.DBF")),
              "Ann|||||Birthday|0|3|4|0|0|1960|None\n"
              "Bob|||||Dentist|3|5|6|21|5|2025|Floss\n"
              "Cid|||||Weekly chores|4|6|0|0|0|0|None\n");
}

TEST(Interop, WeReadAndExtendTablesPythonDbfWrites) {
    storagetest::ProgramDirFixture fx;
    testsupport::TempDir scripts;
    ASSERT_EQ(Python(scripts, WriteWithDbf, fx.file("PYLIST")), "");
    // The profile has to name python's table before EnsureEventsFile runs; the result Existed then
    // shows that this table was taken up and no new one created.
    platform::WriteProfileText(platform::KnotSection, "LastDataAn", "PYLIST");
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Existed) << "found whatever case python gave the file names";
    // The number before the bracket is the memo block. Block 0 is the memo file's header, so Ann's
    // notes are at 1, Bob's empty memo takes 2 and Cid's begins at 3.
    EXPECT_EQ(AllRows(),
              "Ann|Birthday|0 3 4 0 0 1960|1 [Call first\r\nthen visit]\n"
              "Bob|Dentist|3 5 6 21 5 2025|2 []\n"  // python-dbf stores an empty memo
              "Cid|Weekly chores|4 6 0 0 0 0|3 [1500]\n");

    // Our memo goes after python's, and python reads the table back.
    EXPECT_EQ(AddEvent(MakeEvent("Dee", "Monthly rent", Monthly, 1, 0), "Pay by cheque"), 4);
    EventRecord bob;
    // The whole record is read first because it is written back whole; only the notes are to
    // change.
    ReadEvent(2, bob, nullptr);
    NotesBuffer notes = "Floss";
    EXPECT_EQ(WriteEvent(2, bob, &notes), 1);
    std::string pythonSees = Python(scripts, ReadWithDbf, ProgramDirectory() + "PYLIST");
    // The line of field names is cut off. The address and phone, which AllRows does not show, are
    // checked here, as are Cid's notes in full.
    EXPECT_EQ(pythonSees.substr(pythonSees.find('\n') + 1),
              "Ann|1 High St|||555-0100|Birthday|0|3|4|0|0|1960|Call first\r\nthen visit\n"
              "Bob|||||Dentist|3|5|6|21|5|2025|Floss\n"
              "Cid|||||Weekly chores|4|6|0|0|0|0|" + std::string(1500, 'x') + "\n"
              "Dee|||||Monthly rent|2|1|0|0|0|0|Pay by cheque\n");
}

TEST(Interop, WeReadPythonDbfRowsWithBlankMemoNumbers) {
    storagetest::ProgramDirFixture fx;
    testsupport::TempDir scripts;
    ASSERT_EQ(Python(scripts, WriteWithDbfNoNotes, fx.file("BLANKS")), "");
    const std::string table = testsupport::ReadFile(platform::FindExistingFile(fx.file("BLANKS.DBF")));
    // The header is 32 bytes, 13 field descriptors of 32 and an end byte, 449 in all; a row is a
    // deletion flag and 498 bytes of fields. The size is checked first because substr throws when
    // it starts past the end.
    ASSERT_GE(table.size(), 32u + 13 * 32 + 1 + 499);
    // The memo number is the last field, so the first row's is at bytes 938 to 947. Without blanks
    // there, the rest of the test would not cover the case it is meant for.
    ASSERT_EQ(table.substr(32 + 13 * 32 + 1 + 499 - 10, 10), std::string(10, ' ')) << "memo number left blank";

    platform::WriteProfileText(platform::KnotSection, "LastDataAn", "BLANKS");
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Existed);
    // Blank numbers read as 0, both the memo numbers and Ann's minutes and hours.
    EXPECT_EQ(AllRows(),
              "Ann|Birthday|0 3 4 0 0 1960|0 []\n"
              "Bob|Dentist|3 5 6 21 5 2025|0 []\n");

    // Notes added to such a row, and the memo file packed, are seen by both readers.
    EventRecord bob;
    ReadEvent(2, bob, nullptr);
    NotesBuffer notes = "Floss";
    EXPECT_EQ(WriteEvent(2, bob, &notes), 1);
    EXPECT_TRUE(PackEventNotes());
    EXPECT_EQ(AllRows(),
              "Ann|Birthday|0 3 4 0 0 1960|0 []\n"
              "Bob|Dentist|3 5 6 21 5 2025|1 [Floss]\n");
    // Only Bob's row was written, so Ann's blank minutes and hours still come out as None here,
    // though AllRows shows them as 0.
    EXPECT_EQ(Python(scripts, ReadWithDbfread, platform::FindExistingFile(ProgramDirectory() + "BLANKS.DBF")),
              "Ann|||||Birthday|0|3|4|None|None|1960|None\n"  // blank numbers as python left them
              "Bob|||||Dentist|3|5|6|21|5|2025|Floss\n");
}

}  // namespace
