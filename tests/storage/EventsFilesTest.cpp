// Tests of the events files: where tables live, creating the current list, row operations.
#include "storage/EventsFiles.h"

#include "StorageTestSupport.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace knot;
using storagetest::AddEvent;
using storagetest::MakeEvent;
using testsupport::ReadFile;

std::string Setting(const char* key) { return platform::ReadProfileText(platform::KnotSection, key, "<none>"); }
void Set(const char* key, const std::string& value) { platform::WriteProfileText(platform::KnotSection, key, value); }

// The names of the files in the program directory, in order.
std::string Files() {
    // Names come grouped by extension, BAK before DBF before DBT, so a packed list reads
    // "KNOTAN.BAK KNOTAN.DBF KNOTAN.DBT". The case of the extension does not matter: knotan.dbf is
    // listed too, in its own spelling. With no such files the text is empty.
    std::string out;
    for (const char* ext : {"BAK", "DBF", "DBT"})
        for (const std::string& name : platform::ListFilesByExtension(ProgramDirectory(), ext))
            out += (out.empty() ? "" : " ") + name;
    return out;
}

// Row n of the current list as "NAME|EVENT|numbers|block [notes]", or "-" when it cannot be read.
std::string Row(int n) {
    // The record and the notes start out filled with junk, so a failed read that leaves them as
    // they were can be told from one that clears them.
    EventRecord r = MakeEvent("junk", "junk", 9, 9, 9);
    NotesBuffer notes = "junk";
    // A failed read must clear both the record and the notes to give "-"; otherwise the answer is
    // "dirty", which matches no expected text. A blank row that can be read is different again: it
    // gives "||0 0 0 0 0 0|0 []", with the brackets.
    if (!ReadEvent(n, r, &notes)) return storagetest::Describe(r) == "||0 0 0 0 0 0|0" && notes.empty() ? "-" : "dirty";
    return storagetest::Describe(r) + " [" + notes + "]";
}

// One step of a table-driven test: run does its work in a fresh program directory and returns all
// it saw as one text, which must equal expected. In expected the directory's path is written
// "<dir>/".
struct Case {
    const char* name;
    std::function<std::string(storagetest::ProgramDirFixture&)> run;
    std::string expected;
};

// The fixture is built inside the loop, so each case starts in a program directory of its own and
// files left by one case cannot help or hinder the next.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // All cases fail at the same EXPECT_EQ below, so the trace is what tells which one it was.
        SCOPED_TRACE(c.name);
        storagetest::ProgramDirFixture fx;
        std::string actual = c.run(fx);
        // The program directory's own path is left out of the texts compared.
        for (std::size_t at; (at = actual.find(fx.dir.path())) != std::string::npos;)
            actual.replace(at, fx.dir.path().size(), "<dir>/");
        // EXPECT rather than ASSERT, so that the remaining cases still run after a mismatch. The
        // replaced path takes its final slash with it, which is why expected texts have
        // "<dir>/HOLIDAY.DBF" with a single slash.
        EXPECT_EQ(actual, c.expected);
    }
}

TEST(EventsFiles, PathsKeepOnlyTheBaseName) {
    RunCases({
        {"program file with a DOS directory", [](auto&) { return ProgramFilePath("C:\\WINDOWS\\HOLIDAY.DBF"); },
         "<dir>/HOLIDAY.DBF"},
        {"program file with a Linux directory", [](auto&) { return ProgramFilePath("/usr/share/KNOTQ"); },
         "<dir>/KNOTQ"},
        {"current list by default", [](auto&) { return EventsListPath(EventsList::Current); }, "<dir>/KNOTAN"},
        {"current list with directory and extension",
         [](auto&) {
             Set("LastDataAn", "D:\\LISTS\\FAMILY.DBF");
             return EventsListPath(EventsList::Current);
         },
         "<dir>/FAMILY"},
        {"current list set empty: no path",
         [](auto&) {
             // An empty setting is not the same as a missing one here: missing gives the default
             // KNOTAN, empty gives an empty path, and counting the rows then answers 0.
             // EnsureEventsFile is what turns an empty setting into KNOTAN, as a later test shows.
             Set("LastDataAn", "");
             return "[" + EventsListPath(EventsList::Current) + "] count " + std::to_string(EventCount());
         },
         "[] count 0"},
        {"archive by default", [](auto&) { return EventsListPath(EventsList::Archive); }, "<dir>/KNOTARCH"},
        {"archive named with a directory",
         [](auto&) {
             // A relative directory and a lower-case extension are cut off just like the DOS ones.
             Set("LastArchive", "old/arch/OLDARCH.dbf");
             return EventsListPath(EventsList::Archive);
         },
         "<dir>/OLDARCH"},
        {"table exists whatever the case of its name",
         [](storagetest::ProgramDirFixture& fx) {
             // The content "x" is no table at all: TableExists goes by the name alone. The digits
             // of "100" are found in another case, not found, and an empty name, which counts as
             // no table.
             testsupport::WriteFile(fx.file("family.dbf"), "x");
             return std::to_string(TableExists("C:\\X\\FAMILY.DBF")) + std::to_string(TableExists("OTHER")) +
                    std::to_string(TableExists(""));
         },
         "100"},
    });
}

// These words are part of the expected texts below, so rewording one means changing those too. The
// switch has no default, so a compiler that checks enumerations can point out a state added later;
// "?" is left for a value outside the enumeration.
std::string StateText(EventsFileState state) {
    switch (state) {
    case EventsFileState::Existed: return "existed";
    case EventsFileState::Created: return "created";
    case EventsFileState::NotCreated: return "not created";
    case EventsFileState::Refused: return "refused";
    case EventsFileState::Damaged: return "damaged";
    case EventsFileState::NoProgramDirectory: return "no program directory";
    }
    return "?";
}

// Every file of the program directory with its length, and what EnsureEventsFile said.
std::string Directory(const storagetest::ProgramDirFixture& fx) {
    // A directory iterator gives names in no set order, so a set sorts them. The sort is by
    // character code, and '-' comes before '.', so KNOTAN-notes-without-table-2.DBT precedes
    // KNOTAN-notes-without-table.DBT, and both precede KNOTAN.DBF.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path())) {
        const std::string name = entry.path().filename().string();
        // The link is asked about first because the directory and FIFO checks follow links: a link
        // to a directory would otherwise be marked "/" instead of "@". Regular files get no mark.
        names.insert(name + (entry.is_symlink() ? "@" : entry.is_directory() ? "/" : entry.is_fifo() ? "|" : ""));
    }
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// Each case puts something in the way of the list KNOTAN, calls EnsureEventsFile once and compares
// state, notice and directory listing as one text. Only a memo file without a table is moved aside
// and a new table made; whatever occupies the table's own name stays, and so does the memo beside
// it.
TEST(EventsFiles, NothingKnotDidNotMakeIsReplacedAndDamageIsSaid) {
    struct Case {
        const char* name;
        // It returns nothing because the ASSERT macros used in some cases need a void function. A
        // failed ASSERT there leaves only the lambda; the loop goes on with the case.
        std::function<void(storagetest::ProgramDirFixture&)> prepare;
        std::string expected;  // the state, the notice, the directory afterwards
    } cases[] = {
        {"a memo file without its table is kept aside and said",
         [](auto& fx) { testsupport::WriteFile(fx.file("KNOTAN.DBT"), std::string(1024, 'n')); },
         "created | KNOTAN.DBT had no table beside it; it is kept as KNOTAN-notes-without-table.DBT | "
         "KNOTAN-notes-without-table.DBT KNOTAN.DBF KNOTAN.DBT"},
        {"a second one takes the next name",
         [](auto& fx) {
             // The first name for kept notes is already taken, so the memo must go to the "-2"
             // name and "first" must survive. The memo is also in lower case: it is found all the
             // same, the notice gives its name as found, and the kept name is built from KNOTAN.
             testsupport::WriteFile(fx.file("KNOTAN-notes-without-table.DBT"), "first");
             testsupport::WriteFile(fx.file("knotan.dbt"), "second");
         },
         "created | knotan.dbt had no table beside it; it is kept as KNOTAN-notes-without-table-2.DBT | "
         "KNOTAN-notes-without-table-2.DBT KNOTAN-notes-without-table.DBT KNOTAN.DBF KNOTAN.DBT"},
        {"the table's name a directory",
         [](auto& fx) {
             // The name is taken, though not by a table, so no new table can be made and the memo
             // must not be treated as one left without its table.
             std::filesystem::create_directory(fx.file("KNOTAN.DBF"));
             testsupport::WriteFile(fx.file("KNOTAN.DBT"), "notes");
         },
         "refused | KNOTAN.DBF is not a regular file but a directory; it is left as it is | KNOTAN.DBF/ KNOTAN.DBT"},
        {"the table's name a FIFO",
         [](auto& fx) {
             // A plain open of a FIFO for reading waits until a writer comes, so a check that
             // opened the file before looking at its type could hang here.
             ASSERT_EQ(::mkfifo(fx.file("KNOTAN.DBF").c_str(), 0600), 0);
             testsupport::WriteFile(fx.file("KNOTAN.DBT"), "notes");
         },
         "refused | KNOTAN.DBF is not a regular file but a FIFO; it is left as it is | KNOTAN.DBF| KNOTAN.DBT"},
        {"the table's name a symbolic link that leads nowhere",
         [](auto& fx) {
             // gone.dbf is not there, so an existence check that follows links would report the
             // table's name as free. The link itself has to be looked at.
             ASSERT_EQ(::symlink("gone.dbf", fx.file("KNOTAN.DBF").c_str()), 0);
             testsupport::WriteFile(fx.file("KNOTAN.DBT"), "notes");
         },
         "refused | KNOTAN.DBF is not a regular file but a symbolic link that leads nowhere; it is left as it is | "
         "KNOTAN.DBF@ KNOTAN.DBT"},
        {"random bytes",
         [](auto& fx) { testsupport::WriteFile(fx.file("KNOTAN.DBF"), std::string(700, 'A')); },
         "damaged | KNOTAN.DBF is not an events table knot can read: the version byte is 0x41, not a dBASE III "
         "table's; it is left as it is | KNOTAN.DBF"},
        {"a table cut short",
         [](auto& fx) {
             ASSERT_TRUE(MakeEventsTable("KNOTAN"));
             ASSERT_EQ(storagetest::AddEvent(MakeEvent("Ann", "Birthday", Annual, 1, 2), "notes"), 1);
             ASSERT_EQ(storagetest::AddEvent(MakeEvent("Bob", "Birthday", Annual, 1, 2), ""), 2);
             // The cut takes away at least part of the second row and leaves the first whole,
             // while the header still counts 2. That difference is what the notice reports.
             ASSERT_EQ(::truncate(fx.file("KNOTAN.DBF").c_str(), std::filesystem::file_size(fx.file("KNOTAN.DBF")) - 100), 0);
         },
         "damaged | KNOTAN.DBF is not an events table knot can read: the header counts 2 rows but the file holds "
         "1 (it was cut short); it is left as it is | KNOTAN.DBF KNOTAN.DBT"},
        {"a table without an event's columns",
         [](auto& fx) { ASSERT_TRUE(Table::Create(fx.file("KNOTAN"), {{"NAME", 'C', 80, 0}, {"NOTES", 'M', 10, 0}})); },
         "damaged | KNOTAN.DBF is not an events table knot can read: it has no column EVENT; it is left as it is "
         "| KNOTAN.DBF KNOTAN.DBT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storagetest::ProgramDirFixture fx;
        // Set before prepare, because the rows that the cut-short case adds go to the current
        // list.
        Set("LastDataAn", "KNOTAN");
        c.prepare(fx);
        // The bytes are taken after prepare and before EnsureEventsFile. Directories, FIFOs and
        // links are passed over: they have no bytes of their own to compare, and the listing
        // already shows that they are still there.
        std::map<std::string, std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
            if (entry.is_regular_file() && !entry.is_symlink()) before[entry.path().filename().string()] = ReadFile(entry.path());
        // Called in a statement of its own, so that the notice and the listing in the next line
        // are certain to be taken after it.
        const std::string state = StateText(EnsureEventsFile());
        EXPECT_EQ(state + " | " + EventsFileNotice() + " | " + Directory(fx), c.expected);
        // What was there is there still, byte for byte, under its own name or the one said.
        for (const auto& [name, bytes] : before) {
            // A memo that was moved must be looked for under its new name, since KNOTAN.DBT is by
            // then the new table's empty memo. A "-2.DBT" in the expected text means the second
            // name, otherwise the state "created" means the first. In the refused cases the memo
            // is compared under its own name.
            std::string now = ReadFile(fx.file(name));
            if (name == "KNOTAN.DBT" || name == "knotan.dbt")
                now = ReadFile(fx.file(c.expected.find("-2.DBT") != std::string::npos ? "KNOTAN-notes-without-table-2.DBT"
                                       : state == "created" ? "KNOTAN-notes-without-table.DBT" : name));
            EXPECT_EQ(now, bytes) << name;
        }
    }
}

// The setting is rewritten to the base name that was used: "C:\\KNOT\\Family.DBF" becomes Family,
// 60 letters become 48, and missing or empty becomes KNOTAN. The files made carry that same name.
TEST(EventsFiles, EnsureEventsFileFindsOrCreatesTheCurrentList) {
    auto ensure = [](storagetest::ProgramDirFixture&) {
        // The result is taken first because the name, setting, files and row count in the text
        // below must show what the call left behind.
        const EventsFileState result = EnsureEventsFile();
        return "result=" + StateText(result) + " current=" + CurrentListName() +
               " LastDataAn=" + Setting("LastDataAn") + " files=" + Files() + " rows=" + std::to_string(EventCount());
    };
    // The returned function runs later, from RunCases, when this call's parameter is gone, so
    // ensure and value are captured by copy.
    auto with = [ensure](std::string value) {
        return [ensure, value](storagetest::ProgramDirFixture& fx) {
            Set("LastDataAn", value);
            return ensure(fx);
        };
    };
    RunCases({
        {"LastDataAn missing", ensure, "result=created current=KNOTAN LastDataAn=KNOTAN files=KNOTAN.DBF KNOTAN.DBT rows=0"},
        {"LastDataAn empty", with(""), "result=created current=KNOTAN LastDataAn=KNOTAN files=KNOTAN.DBF KNOTAN.DBT rows=0"},
        {"LastDataAn with a DOS directory and extension", with("C:\\KNOT\\Family.DBF"),
         "result=created current=Family LastDataAn=Family files=Family.DBF Family.DBT rows=0"},
        {"LastDataAn with a Linux directory", with("/home/someone/Family.dbf"),
         "result=created current=Family LastDataAn=Family files=Family.DBF Family.DBT rows=0"},
        {"LastDataAn cut at 48 characters", with(std::string(60, 'L')),
         "result=created current=" + std::string(48, 'L') + " LastDataAn=" + std::string(48, 'L') + " files=" +
             std::string(48, 'L') + ".DBF " + std::string(48, 'L') + ".DBT rows=0"},
        {"existing table in lower case, current directory elsewhere",
         [ensure](storagetest::ProgramDirFixture& fx) {
             (void)MakeEventsTable("knotan");
             ::rename(fx.file("knotan.DBF").c_str(), fx.file("knotan.dbf").c_str());
             ::rename(fx.file("knotan.DBT").c_str(), fx.file("knotan.dbt").c_str());
             Set("LastDataAn", "KNOTAN");
             const std::string before = ReadFile(fx.file("knotan.dbf"));
             // With the working directory at "/", a lookup by relative path would miss the table
             // and make a new one. The working directory belongs to the whole process, so it is
             // put back before the case ends.
             const auto cwd = std::filesystem::current_path();
             std::filesystem::current_path("/");
             std::string out = ensure(fx);
             std::filesystem::current_path(cwd);
             return out + (ReadFile(fx.file("knotan.dbf")) == before ? " untouched" : " changed");
         },
         "result=existed current=KNOTAN LastDataAn=KNOTAN files=knotan.dbf knotan.dbt rows=0 untouched"},
        {"program directory missing: not created, setting unchanged",
         [](storagetest::ProgramDirFixture& fx) {
             // fx.file only forms the path; no directory of that name is made, so nothing can be
             // created in it.
             SetProgramDirectory(fx.file("gone"));
             Set("LastDataAn", "MINE");
             std::string out = StateText(EnsureEventsFile());
             // A successful call would make OTHER the current list. As this one fails, the setting
             // must still be MINE, the count 0 and the row unreadable.
             out += " " + std::to_string(CreateEventsTable("OTHER"));
             return out + " " + Setting("LastDataAn") + " " + std::to_string(EventCount()) + " " + Row(1);
         },
         "not created 0 MINE 0 -"},
        {"an existing table is only made current",
         [](storagetest::ProgramDirFixture& fx) {
             // This already makes SECOND the current list, so the setting is put back to KNOTAN;
             // otherwise the second call would have nothing visible to change.
             CreateEventsTable("SECOND");
             Set("LastDataAn", "KNOTAN");
             const std::string before = ReadFile(fx.file("SECOND.DBF"));
             // The answer is true although the table was there already: it means that the list can
             // be used, not that files were written. The name is cut to its base here as well.
             bool made = CreateEventsTable("x/SECOND.DBF");
             return std::to_string(made) + " " + Setting("LastDataAn") +
                    (ReadFile(fx.file("SECOND.DBF")) == before ? " untouched" : " changed");
         },
         "1 SECOND untouched"},
    });
}

TEST(EventsFiles, RowOperations) {
    // The common start: Ann is row 1 with notes in memo block 1, Bob is row 2 with no notes and so
    // block 0. In the expected texts the numbers are type, day, month, hour, minute and year,
    // followed by the block.
    auto two = [] {
        EnsureEventsFile();
        AddEvent(MakeEvent("Ann", "Birthday", Annual, 3, 4, 0, 0, 1960), "Call first");
        AddEvent(MakeEvent("Bob", "Dentist", Appointment, 5, 6, 21, 5, 2025), "");
    };
    RunCases({
        {"rows read back; appointment at 9:05 pm holds 21 and 5",
         [two](auto&) {
             two();
             return std::to_string(EventCount()) + " " + Row(1) + " " + Row(2);
         },
         "2 Ann|Birthday|0 3 4 0 0 1960|1 [Call first] Bob|Dentist|3 5 6 21 5 2025|0 []"},
        {"row 0 and row count + 1 fail with a cleared record",
         [two](auto&) {
             two();
             return Row(0) + " " + Row(3) + " " + Row(-5);
         },
         "- - -"},
        {"texts are trimmed after reading",
         [two](storagetest::ProgramDirFixture&) {
             two();
             EventsTable t = EventsTable::Open(EventsListPath(EventsList::Current));
             // Written straight through EventsTable, with padding at both ends. Blanks go from the
             // front, and blanks and line breaks from the end, but the line break before
             // "Birthday" stays once the blank ahead of it is gone. The new record has NOTES 0, so
             // Ann's notes are no longer attached.
             EventRecord r = MakeEvent("  Ann   ", " \r\nBirthday\r\n ", 0, 3, 4);
             (void)t.ChangeRow(1, r);
             (void)t.Close();
             return Row(1);
         },
         "Ann|\r\nBirthday|0 3 4 0 0 0|0 []"},
        {"NOMEMO and no buffer read no notes",
         [two](auto&) {
             two();
             EventRecord r;
             // NoMemo in the buffer asks for the row without its notes. The marker comes back
             // unchanged, and NOTES still gives block 1, so the caller can tell that there are
             // notes.
             NotesBuffer marker(NoMemo);
             bool a = ReadEvent(1, r, &marker);
             bool b = ReadEvent(1, r, nullptr);
             return std::to_string(a) + std::to_string(b) + " " + marker + " " + std::to_string(r.NOTES);
         },
         "11 NOMEMO 1"},
        {"empty notes or NOMEMO keep NOTES; new notes leave the old memo as dead space until packed",
         [two](storagetest::ProgramDirFixture& fx) {
             two();
             EventRecord r;
             ReadEvent(1, r, nullptr);
             NotesBuffer empty, marker(NoMemo), changed = "Call twice";
             auto memoSize = [&fx] { return " memo " + std::to_string(ReadFile(fx.file("KNOTAN.DBT")).size()); };
             // Three ways of saying "leave the notes alone": an empty buffer, the marker and no
             // buffer. Each write succeeds, giving "111", and Row still shows block 1 with "Call
             // first".
             std::string out = std::to_string(WriteEvent(1, r, &empty));
             out += std::to_string(WriteEvent(1, r, &marker));
             out += std::to_string(WriteEvent(1, r, nullptr));
             out += " " + Row(1) + " | ";
             // New notes go to block 2 and block 1 is left unused: a header and two blocks of 512
             // bytes make 1536. Packing copies only the notes in use, so they are back in block 1,
             // the memo is 1024 bytes, and a KNOTAN.BAK appears.
             out += std::to_string(WriteEvent(1, r, &changed));
             out += " " + Row(1) + memoSize() + " | ";
             out += std::to_string(PackEventNotes().ok());
             out += " " + Row(1) + memoSize() + " " + Files();
             return out;
         },
         "111 Ann|Birthday|0 3 4 0 0 1960|1 [Call first] | 1 Ann|Birthday|0 3 4 0 0 1960|2 [Call twice] memo 1536"
         " | 1 Ann|Birthday|0 3 4 0 0 1960|1 [Call twice] memo 1024 KNOTAN.BAK KNOTAN.DBF KNOTAN.DBT"},
        {"notes longer than a notes buffer are cut",
         [two](auto&) {
             two();
             EventRecord r;
             // 40000 characters go in and 29999 come back. The case looks only at the outcome, not
             // at whether writing or reading makes the cut.
             NotesBuffer notes(40000, 'n'), back;
             ReadEvent(2, r, nullptr);
             WriteEvent(2, r, &notes);
             ReadEvent(2, r, &back);
             return std::to_string(back.size());
         },
         "29999"},
        {"append gives a blank row at the end; remove moves later rows up",
         [two](auto&) {
             two();
             int n = AppendEvent().number;
             std::string out = std::to_string(n) + " " + Row(3) + " | ";
             // Removing row 1 turns Bob from row 2 into row 1 and leaves two rows, so row 3 is now
             // past the end and the next removal fails. That gives "10 2 Bob".
             out += std::to_string(RemoveEvent(1).ok());
             out += std::to_string(RemoveEvent(3).ok());
             out += " " + std::to_string(EventCount()) + " " + Row(1);
             return out;
         },
         "3 ||0 0 0 0 0 0|0 [] | 10 2 Bob|Dentist|3 5 6 21 5 2025|0 []"},
        {"no table: counts 0, reads fail, every change says the table is missing",
         [](auto&) {
             EventRecord r = MakeEvent("x", "", 0, 1, 1);
             // Kept in a variable so that the number and the failure come from one attempt.
             // EnsureEventsFile has not been called, so there is no table, and the empty Files()
             // at the end shows that none of the operations made one.
             const AppendedEvent appended = AppendEvent();
             return std::to_string(EventCount()) + " " + Row(1) + " " + std::to_string(appended.number) + " " +
                    std::string(FailureName(appended.result.failure)) + ", " +
                    std::string(FailureName(ChangeEvent(1, r, nullptr).failure)) + ", " +
                    std::string(FailureName(RemoveEvent(1).failure)) + ", " +
                    std::string(FailureName(PackEventNotes().failure)) + " " + std::to_string(WriteEvent(1, r, nullptr)) +
                    " " + Files();
         },
         "0 - 0 no such table, no such table, no such table, no such table 0 "},
    });
}

TEST(EventsFiles, HolidayTableIsReadLikeTheEventsList) {
    RunCases({
        {"no holiday table: nothing reported",
         [](auto&) {
             EventRecord r;
             // The "x" must be gone afterwards: a failed read clears the notes buffer here too.
             NotesBuffer notes = "x";
             bool read = ReadHoliday(1, r, &notes);
             return std::to_string(HolidayCount()) + " " + std::to_string(read) + " [" + notes + "]";
         },
         "0 0 []"},
        {"holiday rows with notes, through the list builder's interface",
         [](auto&) {
             // Creating HOLIDAY also makes it the current list, so the setting is put back to
             // KNOTAN before that list is made. The counts 1 and 0 then show that the two tables
             // are kept apart.
             CreateEventsTable("HOLIDAY");
             Set("LastDataAn", "KNOTAN");
             EnsureEventsFile();
             EventRecord r = MakeEvent(" New Year's Day ", "Holiday", Annual, 1, 1);
             (void)EventsTable::Open(ProgramFilePath("HOLIDAY")).Append({NewRow{r, "A day off"}});
             TableEventRows rows;
             NotesBuffer notes;
             bool read = rows.ReadHoliday(1, r, &notes);
             return std::to_string(rows.HolidayCount()) + " " + std::to_string(rows.EventCount()) + " " +
                    std::to_string(read) + " " + storagetest::Describe(r) + " [" + notes + "] " +
                    rows.CurrentListName();
         },
         "1 0 1 New Year's Day|Holiday|0 1 1 0 0 0|1 [A day off] KNOTAN"},
    });
}

// The lines of a build are worded from the rows its pass read: after the pass ends, the rows
// are still there, as the pass left them, and the table is neither read nor written again.
TEST(EventsFiles, APassKeepsItsRowsAfterItEnds) {
    RunCases({
        {"after the pass, reads answer from its rows, with its own change, and nothing is written",
         [](auto&) {
             Set("LastDataAn", "KNOTAN");
             EnsureEventsFile();
             AddEvent(MakeEvent("Ann", "Dentist Appointment", Appointment, 5, 9, 1995), "");
             AddEvent(MakeEvent("Bob", "Birthday", Annual, 6, 2, 1960), "");
             TableEventRows rows;
             EventRecord r;
             // Rows are read and changed through the pass object, not the free functions of the
             // same names. The change to row 1 is written while the pass is open, so the write
             // answers 1.
             rows.ReadEvent(1, r, nullptr);
             r.TYPE = MarkedAppointment;
             const int written = rows.WriteEvent(1, r, nullptr);
             rows.EndPass();
             // Another program changes the table after the pass: the pass does not see it.
             EventRecord other = MakeEvent("Cy", "Birthday", Annual, 7, 3, 1970);
             (void)EventsTable::Open(EventsListPath(EventsList::Current)).Append({NewRow{other, ""}});
             EventRecord first, second, third;
             const bool read = rows.ReadEvent(1, first, nullptr) && rows.ReadEvent(2, second, nullptr);
             // Row 3 was appended after the pass ended, so the pass cannot read it.
             const bool past = rows.ReadEvent(3, third, nullptr);
             first.TYPE = Appointment;
             // The pass has ended, so this write must answer 0 and leave the table alone.
             const int after = rows.WriteEvent(1, first, nullptr);
             // In "1 2 10 Bob... 0 3" the pass still counts 2 rows and reads rows 1 and 2 but not
             // 3, while the free EventCount goes to the table and finds 3.
             return std::to_string(written) + " " + std::to_string(rows.EventCount()) + " " + std::to_string(read) +
                    std::to_string(past) + " " + storagetest::Describe(second) + " " + std::to_string(after) + " " +
                    std::to_string(EventCount());
         },
         "1 2 10 Bob|Birthday|0 6 2 1960 0 0|0 0 3"},
    });
}

}  // namespace
