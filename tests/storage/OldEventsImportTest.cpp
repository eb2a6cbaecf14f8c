// Tests of the version-3 import: the fields of a record, the year rule, whole records only, damaged files.
#include "storage/OldEventsImport.h"

#include "StorageTestSupport.h"
#include "core/Settings.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace knot;
using testsupport::ReadFile;
using testsupport::WriteFile;

// One record: the nine bytes of month, day and year as given, then the name and the event, each
// padded with zero bytes to its field (a text as long as its field has no zero byte).
std::string Record(const std::string& dateBytes, const std::string& name, const std::string& event) {
    // Each part is cut before it is padded, so a text that is too long can't push the next field
    // along: the date takes bytes 0 to 8, the name 9 to 33 and the event 34 to 48.
    std::string r = dateBytes.substr(0, 9);
    r.resize(9, '\0');
    r += name.substr(0, 25);
    r.resize(34, '\0');
    r += event.substr(0, 15);
    r.resize(OldEventRecordSize, '\0');
    return r;
}

// "NAME|EVENT|TYPE DAY MONTH MINUTES HOURS STARTYR|NOTES" with bytes outside printable ASCII
// shown as \xNN.
std::string Shown(const EventRecord& r) {
    std::string out;
    for (char c : storagetest::Describe(r)) {
        // The cast must come before the range test: where char is signed, a byte such as 0xe9
        // would be negative.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            // Four characters and the closing zero byte are written, as in \xc3.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    return out;
}

// The characters of a UTF-8 text.
std::size_t Characters(std::string_view text) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). An e with an acute
    // accent is c3 a9: c3 counts, a9 does not, so the result is one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The date bytes split 3, 2 and 4: "123456789" gives month 123, day 45 and year 6789. The year's
// first byte picks the base, not its value: "995" starts with 9 and gives 1000 + 995 = 1995, " 95"
// starts with a blank and gives 2000 + 95 = 2095, and "9z5" stops after the 9 and gives 1009.
// Expected texts show the day before the month, so 12/25 reads "25 12".
TEST(OldEventRecord, FieldsAndTheYearRule) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"12/25 with the year 995", Record("12/25995", "Mom", "Birthday"), "Mom|Birthday|0 25 12 0 0 1995|0"},
        {"leading blanks before the numbers", Record(" 7/ 4 95", "Sam", "Picnic"), "Sam|Picnic|0 4 7 0 0 2095|0"},
        {"a year not starting with 9 counts from 2000", Record("01/02005", "Kim", "Wedding"),
         "Kim|Wedding|0 2 1 0 0 2005|0"},
        {"a blank year is 2000", Record("03/04    ", "Lee", "Party"), "Lee|Party|0 4 3 0 0 2000|0"},
        {"a year of 0 is 2000", Record("03/040", "Lee", "Party"), "Lee|Party|0 4 3 0 0 2000|0"},
        {"digits missing", Record("  /  ", "Nobody", ""), "Nobody||0 0 0 0 0 2000|0"},
        {"numbers stop at the end of their field", Record("123456789", "Digits", "Run"),
         "Digits|Run|0 45 123 0 0 8789|0"},
        {"a number stops at the first other byte", Record("1x/2y9z5", "Letters", ""),
         "Letters||0 2 1 0 0 1009|0"},
        {"texts without a zero byte are cut at their field",
         Record("06/15995", "ABCDEFGHIJKLMNOPQRSTUVWXY", "abcdefghijklmno"),
         "ABCDEFGHIJKLMNOPQRSTUVWXY|abcdefghijklmno|0 15 6 0 0 1995|0"},
        {"texts are stored as read, blanks and all", Record("06/15995", "  Al ", " x "),
         "  Al | x |0 15 6 0 0 1995|0"},
        {"8-bit text becomes UTF-8", Record("06/15995", "Ren\xe9" "e M\xfc" "ller", "F\xeate"),
         "Ren\\xc3\\xa9" "e M\\xc3\\xbc" "ller|F\\xc3\\xaa" "te|0 15 6 0 0 1995|0"},
        {"control bytes are dropped", Record("06/15995", "A\tB\x1b" "C\x7f", "x\ry"), "ABC|xy|0 15 6 0 0 1995|0"},
        {"binary junk", std::string(OldEventRecordSize, '\xa5'),
         "\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5"
         "\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5"
         "\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5|"
         "\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5"
         "\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5\\xc2\\xa5"
         "|0 0 0 0 0 2000|0"},
        {"a short piece: the missing bytes read as zero bytes", std::string("12/25"), "||0 25 12 0 0 2000|0"},
        {"nothing", std::string(), "||0 0 0 0 0 2000|0"},
        {"bytes beyond the record are not looked at", Record("02/29995", "Leap", "Day") + "EXTRA",
         "Leap|Day|0 29 2 0 0 1995|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(DecodeOldEventRecord(c.bytes)), c.expected);
    }
}

// Each test gets a fresh fixture and so its own program directory, but the cases looped over
// inside one test share it and must clear what the case before left.
class OldEventsImport : public ::testing::Test {
public:
    storagetest::ProgramDirFixture fx;
    // Counts the calls of the callback and is not reset by Import(), so it adds up over several
    // imports in a test.
    int questions = 0;
    bool answer = true;

    // Kept after Import() returns, so that a test can also look at why an import stopped.
    OldImportOutcome outcome;
    int Import(const std::string& name) {
        // The callback reads the answer through this when it is called, so a test changes the
        // reply by setting the member before the next import.
        outcome = ImportOldEvents(name, [this] {
            ++questions;
            return answer;
        });
        return outcome.imported;
    }
    // The rows of table base, one Shown() line each.
    std::string Rows(const std::string& base) {
        // An empty result means a table that opened and has no rows; a missing or unreadable table
        // gives a text in angle brackets, so neither can pass for an empty one.
        std::string out;
        EventsTable t = EventsTable::Open(fx.dir.path() + base);
        if (!t.IsOpen()) return "<no table>";
        std::vector<EventRow> rows;
        if (!t.ReadAll(rows)) return "<unreadable>";
        for (EventRow& row : rows) {
            // The columns come back padded with blanks, which would otherwise show up in every
            // expected line.
            TrimEventTexts(row.record);
            out += Shown(row.record) + "\n";
        }
        return out;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(fx.dir.path()))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, and the tests compare these vectors element by
        // element.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The three years take different ways through the year rule: "995" becomes 1995, "005" becomes
// 2005 and a blank year 2000.
const std::string ThreeRecords = Record("12/25995", "Mom", "Birthday") + Record(" 1/ 1005", "Town", "Parade") +
                                 Record("07/04   ", "Kim", "Wedding");
const std::string ThreeRows =
    "Mom|Birthday|0 25 12 0 0 1995|0\nTown|Parade|0 1 1 0 0 2005|0\nKim|Wedding|0 4 7 0 0 2000|0\n";

TEST_F(OldEventsImport, AppendsEveryWholeRecordToTheTableOfTheSameNameAndMakesItCurrent) {
    // With 49 bytes to a record, three records are 147 bytes. Twenty more make 167, still three
    // whole records with 20 bytes over, and 48 bytes are one short of the first.
    struct Case {
        const char* name;
        std::string content;
        int expected;
        std::string rows;
    } cases[] = {
        {"three records", ThreeRecords, 3, ThreeRows},
        {"a short piece at the end is ignored", ThreeRecords + std::string(20, '7'), 3, ThreeRows},
        {"an empty file", "", 0, ""},
        {"less than one record", std::string(48, '1'), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the table of the previous case gone, the import would find it, ask its question
        // and append to its rows. Removing a file that is not there is no error.
        std::filesystem::remove(fx.file("OLD.DBF"));
        std::filesystem::remove(fx.file("OLD.DBT"));
        // Set to another name first, so that finding OLD afterwards proves that this import
        // changed it.
        settings::LastDataAn.Write("KNOTAN");
        WriteFile(fx.file("OLD.KNT"), c.content);
        questions = 0;
        EXPECT_EQ(Import("OLD.KNT"), c.expected);
        EXPECT_EQ(questions, 0) << "a new table needs no question";
        EXPECT_EQ(Rows("OLD"), c.rows);
        EXPECT_EQ(settings::LastDataAn.Text(), "OLD");
        EXPECT_TRUE(testsupport::Exists(fx.file("OLD.DBT"))) << "the table has its memo file";
    }
}

TEST_F(OldEventsImport, AnExistingTableIsAskedAbout) {
    WriteFile(fx.file("OLD.KNT"), ThreeRecords);
    ASSERT_TRUE(CreateEventsTable("OLD"));
    // This row has notes and so ends in 1 below, where the imported rows end in 0; it also shows
    // that rows already there keep their place and content.
    ASSERT_EQ(storagetest::AddEvent(storagetest::MakeEvent("Ann", "Birthday", Annual, 3, 4), "notes"), 1);
    // Must follow AddEvent, which needs OLD as the current table; from here on only an import can
    // make OLD current again.
    settings::LastDataAn.Write("KNOTAN");
    const std::string before = ReadFile(fx.file("OLD.DBF"));

    answer = false;
    EXPECT_EQ(Import("OLD.KNT"), 0);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ReadFile(fx.file("OLD.DBF")), before) << "No leaves the table alone";
    EXPECT_EQ(settings::LastDataAn.Text(), "KNOTAN") << "and does not make it current";

    answer = true;
    EXPECT_EQ(Import("OLD.KNT"), 3);
    EXPECT_EQ(Import("OLD.KNT"), 3);
    // One question for the declined import and one for each of the two accepted ones: the second
    // import asks again.
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(Rows("OLD"), "Ann|Birthday|0 3 4 0 0 0|1\n" + ThreeRows + ThreeRows)
        << "appended after the rows there, twice when imported twice";
}

TEST_F(OldEventsImport, NamesAreTakenInTheProgramDirectoryOnly) {
    // Written in lower case while the cases ask for OLD.KNT, so on a case-sensitive file system an
    // exact match of the name would not find it.
    WriteFile(fx.file("old.knt"), ThreeRecords);
    const std::vector<std::string> filesBefore = Files();
    // A backslash is an ordinary character in a POSIX file name, so the import itself has to cut
    // "C:\KNOT\" off. A base name is enough for a table to be made, even with nothing to import;
    // ".KNT" has none and leaves the directory as it was.
    struct Case {
        const char* name;
        std::string fileName;
        int expected;
        std::string table;  // the table made, or empty for none
    } cases[] = {
        {"the file found whatever the case of its name", "OLD.KNT", 3, "OLD"},
        {"a directory in the name is dropped", "../../tmp/OLD.KNT", 3, "OLD"},
        {"a backslash directory is dropped too", "C:\\KNOT\\OLD.KNT", 3, "OLD"},
        {"no such file: the table is made, nothing imported", "NONE.KNT", 0, "NONE"},
        {"a name without a base", ".KNT", 0, ""},
        {"a name that is the table's own file", "X.DBF", 0, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files() returns a finished list, so removing files while going through it is harmless.
        for (const std::string& f : Files())
            if (f != "old.knt") std::filesystem::remove(fx.file(f));
        EXPECT_EQ(Import(c.fileName), c.expected);
        std::vector<std::string> expectedFiles = filesBefore;
        if (!c.table.empty()) {
            expectedFiles.push_back(c.table + ".DBF");
            expectedFiles.push_back(c.table + ".DBT");
            // Sorted again to match Files(): in byte order the upper-case table names come before
            // "old.knt".
            std::sort(expectedFiles.begin(), expectedFiles.end());
        }
        EXPECT_EQ(Files(), expectedFiles) << "nothing is written but the table";
        if (!c.table.empty()) {
            // For a table made without an import, the empty text also says that it opens, since
            // Rows() would otherwise give "<no table>".
            EXPECT_EQ(Rows(c.table), c.expected == 3 ? ThreeRows : "");
        }
    }
    EXPECT_EQ(ReadFile(fx.file("old.knt")), ThreeRecords) << "the version-3 file is only read";
}

TEST_F(OldEventsImport, DamagedFilesGiveWholeRecordsOfDefinedEvents) {
    // Ten megabytes of bytes of every value: 213995 whole records, each read on its own.
    std::string junk(10u << 20, '\0');
    // 131 is odd, so the product runs through all 256 byte values; the i / 7 term shifts the
    // pattern, so that it does not repeat every 256 bytes. The data is the same in each run.
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131u + i / 7u) & 0xff);
    WriteFile(fx.file("JUNK.KNT"), junk);
    // 10485760 / 49 is 213995, with 5 bytes over that must not become a row.
    const int records = static_cast<int>(junk.size() / OldEventRecordSize);
    ASSERT_EQ(Import("JUNK.KNT"), records);

    EventsTable t = EventsTable::Open(fx.dir.path() + "JUNK");
    ASSERT_TRUE(t.IsOpen());
    ASSERT_EQ(t.RowCount(), records);
    // The first two rows, one from the middle and the last: a slip of even one byte in the reading
    // would show in the later ones.
    for (int n : {1, 2, records / 2, records}) {
        SCOPED_TRACE(n);
        EventRecord got;
        ASSERT_TRUE(t.ReadRow(n, got));
        // Rows count from 1 and records from 0, so row 2 is compared with the bytes from 49 on.
        EventRecord want = DecodeOldEventRecord(
            std::string_view(junk).substr(static_cast<std::size_t>(n - 1) * OldEventRecordSize, OldEventRecordSize));
        // The table's columns are padded with blanks.
        TrimEventTexts(got);
        // Decoding keeps the blanks of the text, and in the table these can't be told from
        // padding, so both sides are trimmed alike.
        TrimEventTexts(want);
        EXPECT_EQ(Shown(got), Shown(want));
        // The limit is in characters, not bytes: 25 bytes of 0xa5 become 25 characters but 50
        // bytes of UTF-8.
        EXPECT_LE(Characters(got.NAME), 25u);
        EXPECT_LE(Characters(got.EVENT), 15u);
        EXPECT_EQ(got.TYPE, Annual);
    }
}

TEST_F(OldEventsImport, AFailedWriteAddsNoRowAndSaysWhy) {
    WriteFile(fx.file("OLD.KNT"), ThreeRecords + ThreeRecords);
    ASSERT_TRUE(CreateEventsTable("OLD"));
    const std::string before = ReadFile(fx.file("OLD.DBF"));
    {
        // Room for two rows of 499 bytes.
        storagetest::FileSizeLimit limit(before.size() + 2 * 499);
        EXPECT_EQ(Import("OLD.KNT"), 0);
    }
    EXPECT_EQ(outcome.stop, OldImportStop::TableFailed);
    EXPECT_EQ(outcome.table.failure, TableFailure::FileTooLarge);
    EXPECT_EQ(ReadFile(fx.file("OLD.DBF")), before) << "all or none: the table as it was";
    EXPECT_EQ(Rows("OLD"), "");
}

}  // namespace
