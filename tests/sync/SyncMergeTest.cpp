// Tests of matching rows to the side file's entries, of the field-by-field merge, of the side
// file's text and of the files' names and patches.
#include "SyncTestSupport.h"

#include "sync/SideFile.h"
#include "sync/SyncMerge.h"
#include "sync/VdirFolder.h"

using namespace knot;
using namespace knot::sync;

namespace {

// The arguments follow EventRow, so minutes is the hour of an appointment and hours its minute:
// R("", "Dentist", Appointment, 20, 1, 10, 0, 2027) is 20 January 2027 at 10:00. The defaults
// leave time, year, notes and phone empty for rows that need none.
SyncRow R(const std::string& name, const std::string& event, double type, double day, double month, double minutes = 0,
          double hours = 0, double year = 0, const std::string& notes = "", const std::string& phone = "") {
    EventRecord record = testsupport::EventRow(name, event, type, day, month, minutes, hours, year);
    // EventRow starts from a cleared record and takes no phone, so PHONE can only be filled after
    // it returns.
    SetField(record.PHONE, PhoneWidth, phone);
    return MakeSyncRow(record, notes);
}

// An entry that agrees with its row. The fingerprint comes from that same row, so a row built with
// equal values matches exactly, and a test makes a difference by passing another row to MatchRows.
// The fields not set here keep their defaults.
SyncEntry E(const std::string& uid, const SyncRow& row) {
    SyncEntry entry;
    entry.uid = uid;
    entry.file = uid + ".ics";
    entry.row = row;
    entry.fingerprint = Fingerprint(row);
    return entry;
}

// Turns a match into text that a case can state: there is one number for each row, in row order,
// an index into entries or a negative number for no entry. With entries a and y, {1, 0} reads "y
// a" and {-1} reads "new".
std::string UidsOf(const std::vector<int>& match, const std::vector<SyncEntry>& entries) {
    std::string text;
    for (int m : match) text += (text.empty() ? "" : " ") + (m < 0 ? std::string("new") : entries[m].uid);
    return text;
}

// Adds nothing to the shared fixture; it gives these cases a suite name of their own.
class SyncMergeTest : public synctest::SyncTest {};

// Each case gives rows, entries and recorded edits, and expects the uids in the order of the rows,
// not of the entries.
TEST_F(SyncMergeTest, RowsFindTheirEntriesByFingerprintThenSameEventThenRecordedEdits) {
    const SyncRow anna = R("Anna", "Birthday", Annual, 12, 3, 0, 0, 1980);
    const SyncRow dentist = R("", "Dentist", Appointment, 20, 1, 10, 0, 2027, "card");
    const SyncRow yoga = R("", "Yoga", Weekly, 2, 0);
    // An edit is a pair of fingerprints, the row's before the change and the one after it.
    // MatchRows needs such pairs where a row has changed too much to be recognised by itself.
    struct Case {
        const char* name;
        std::vector<SyncRow> rows;
        std::vector<SyncEntry> entries;
        std::vector<RowEdit> edits;
        std::string expected;
    };
    // The variants differ from the dentist row in one thing each: notes, TYPE or day. The twins
    // differ only in the phone, so name and date cannot tell them apart.
    SyncRow dentistNotes = dentist;
    dentistNotes.notes = "card and list";
    SyncRow marked = dentist;
    marked.record.TYPE = MarkedAppointment;
    const SyncRow dentistMoved = R("", "Dentist", Appointment, 22, 1, 10, 0, 2027, "card");
    const SyncRow twinA = R("", "Call mum", Weekly, 0, 0, 0, 0, 0, "");
    const SyncRow twinB = R("", "Call mum", Weekly, 0, 0, 0, 0, 0, "", "555");
    // In the "exact one before the closest" case the row with phone 556 comes first but equals no
    // entry, while twinA equals t1. Exact matches must be settled for the whole list first, or the
    // 556 row could take t1; it gets the remaining t2. In the chain case both day and name differ
    // from the entry, so only the two edits together lead to it. In the cycle case the edits
    // return to their start without reaching yoga, and the search must still end.
    const std::vector<Case> cases = {
        {"the exact fingerprint, in any order", {yoga, anna}, {E("a", anna), E("y", yoga)}, {}, "y a"},
        {"a marked appointment is the appointment it was", {marked}, {E("d", dentist)}, {}, "d"},
        {"notes changed: the same event", {dentistNotes}, {E("d", dentist)}, {}, "d"},
        {"two equal rows stay two events", {anna, anna}, {E("a1", anna), E("a2", anna)}, {}, "a1 a2"},
        {"a third equal row is new", {anna, anna, anna}, {E("a1", anna), E("a2", anna)}, {}, "a1 a2 new"},
        {"of two alike entries the closest", {twinB, twinA}, {E("t1", twinA), E("t2", twinB)}, {}, "t2 t1"},
        {"the exact one before the closest", {R("", "Call mum", Weekly, 0, 0, 0, 0, 0, "", "556"), twinA},
         {E("t1", twinA), E("t2", twinB)}, {}, "t2 t1"},
        {"a moved date without a recorded edit is new", {dentistMoved}, {E("d", dentist)}, {}, "new"},
        {"a moved date recorded as knot's edit", {dentistMoved}, {E("d", dentist)},
         {{Fingerprint(dentist), Fingerprint(dentistMoved)}}, "d"},
        {"edits followed through a chain", {R("", "Dentist Lee", Appointment, 22, 1, 10, 0, 2027, "card")}, {E("d", dentist)},
         {{Fingerprint(dentist), Fingerprint(dentistMoved)},
          {Fingerprint(dentistMoved), Fingerprint(R("", "Dentist Lee", Appointment, 22, 1, 10, 0, 2027, "card"))}},
         "d"},
        {"a cycle of edits ends", {yoga}, {E("d", dentist)},
         {{Fingerprint(dentist), Fingerprint(anna)}, {Fingerprint(anna), Fingerprint(dentist)}}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UidsOf(MatchRows(c.rows, c.entries, c.edits), c.entries), c.expected);
    }
    // The fingerprints are equal here, so the archived flag alone keeps the row from finding the
    // entry.
    std::vector<SyncEntry> archived = {E("a", anna)};
    archived[0].archived = true;
    EXPECT_EQ(UidsOf(MatchRows({anna}, archived, {}), archived), "new") << "an archived entry is no row's";
}

// A three-way merge: base is the row both sides started from, and a field counts as changed where
// a side differs from it. An empty remote means that the folder brings no change.
TEST_F(SyncMergeTest, EachSideKeepsWhatOnlyItChangedAndBothChangedKeepsTheTables) {
    const SyncRow base = R("", "Dentist", Appointment, 20, 1, 10, 0, 2027, "card");
    // The two directions are checked apart: rowChanged says that the table's row must take
    // something from the folder, fileParts which parts of the folder's file must take something
    // from the table. One merge can need both.
    struct Case {
        const char* name;
        SyncRow local;
        std::optional<SyncRow> remote;
        std::string row;
        bool rowChanged;
        unsigned fileParts;
        std::string conflicts;
    };
    // Renamed here with notes changed there sets both, since each side lacks the other's change.
    // Both renamed alike needs neither. Both renamed apart keeps the table's name, so the row
    // stays as it is, but PatchTitle carries that name to the file and one conflict line reports
    // the name given up.
    const std::vector<Case> cases = {
        {"nothing changed", base, std::nullopt, "Dentist card", false, 0, ""},
        {"renamed in the folder", base, R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"), "Dentist Lee card",
         true, 0, ""},
        {"renamed here", R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"), std::nullopt, "Dentist Lee card",
         false, PatchTitle, ""},
        {"renamed here, notes changed there", R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"),
         R("", "Dentist", Appointment, 20, 1, 10, 0, 2027, "card, list"), "Dentist Lee card, list", true, PatchTitle, ""},
        {"moved there, marked here: not an edit", R("", "Dentist", MarkedAppointment, 20, 1, 10, 0, 2027, "card"),
         R("", "Dentist", Appointment, 21, 1, 10, 0, 2027, "card"), "Dentist card", true, 0, ""},
        {"both renamed alike", R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"),
         R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"), "Dentist Lee card", false, 0, ""},
        {"both renamed apart: the table's name kept", R("", "Dentist Lee", Appointment, 20, 1, 10, 0, 2027, "card"),
         R("", "Dentist Kim", Appointment, 20, 1, 10, 0, 2027, "card"), "Dentist Lee card", false, PatchTitle,
         "'Dentist Lee': EVENT changed here and in the folder; kept 'Dentist Lee', not 'Dentist Kim'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Merged merged = MergeRows(base, c.local, std::nullopt, c.remote);
        // Each conflict is closed with a line break, so comparing the joined text also checks how
        // many there are.
        std::string conflicts;
        for (const std::string& line : merged.conflicts) conflicts += line + "\n";
        EXPECT_EQ(std::string(merged.row.record.EVENT) + " " + merged.row.notes, c.row);
        EXPECT_EQ(merged.rowChanged, c.rowChanged);
        EXPECT_EQ(merged.fileParts, c.fileParts);
        EXPECT_EQ(conflicts, c.conflicts);
    }
    // A moved date wins over the marking, which it carries.
    const Merged moved = MergeRows(base, R("", "Dentist", MarkedAppointment, 20, 1, 10, 0, 2027, "card"), std::nullopt,
                                   R("", "Dentist", Appointment, 21, 1, 10, 0, 2027, "card"));
    // The loop compares only the event's name and notes, so the day needs a check of its own: base
    // and table have 20, the folder 21.
    EXPECT_EQ(moved.row.record.DAY, 21);
}

// The values hold tabs, backslashes and line breaks, which the tab-separated, line-based format
// must escape to read back the same.
TEST_F(SyncMergeTest, TheSideFileKeepsEveryTextAndRefusesDamage) {
    SideFile side;
    side.exists = true;
    SyncEntry entry = E("odd\tuid\\x", R("Ann\\e", "Tab\there", Annual, 1, 2, 0, 0, 1999, "line one\r\nline\ttwo\\"));
    entry.base = "BEGIN:VCALENDAR\r\n\\n\tEND\r\n";
    // The highest bit is set, so a hash read as a signed 64-bit number would not fit.
    entry.hash = 0xfedcba9876543210ull;
    side.entries.push_back(entry);
    // The first entry was copied into the list, so changing this one leaves it unarchived and
    // gives the file one entry of each kind.
    entry.archived = true;
    entry.uid = "second";
    side.entries.push_back(entry);
    side.edits.push_back({"0123", "4567"});
    const std::string text = SideFileText(side);
    SideFile back;
    std::string error;
    ASSERT_TRUE(ParseSideFile(text, back, error)) << error;
    // Writing the parsed file again covers everything the text holds, including the hash and the
    // edit, which have no check of their own below.
    EXPECT_EQ(SideFileText(back), text);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].uid, "odd\tuid\\x");
    EXPECT_EQ(back.entries[0].row.notes, "line one\r\nline\ttwo\\");
    EXPECT_EQ(back.entries[0].base, entry.base);
    EXPECT_EQ(back.entries[0].fingerprint, Fingerprint(entry.row));
    EXPECT_TRUE(back.entries[1].archived);

    // The handwritten lines carry one defect each, such as the unknown escape \q or an x as the
    // third of the six numbers.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"another file", "hello\n"},
        {"cut short", text.substr(0, text.size() - 5)},
        {"a bad escape", "KNOT-SYNC 1\nE\tu\\q\tf\t0000000000000000\t-\t0 1 1 0 0 0\t\t\t\t\t\tx\t\t\n"},
        {"a bad number", "KNOT-SYNC 1\nE\tu\tf\t0000000000000000\t-\t0 1 x 0 0 0\t\t\t\t\t\tx\t\t\n"},
        {"too few fields", "KNOT-SYNC 1\nE\tu\tf\n"},
        // A file name is one of the folder's own, never a way out of it.
        {"a path", "KNOT-SYNC 1\nE\tu\t../x.ics\t0000000000000000\t-\t0 1 1 0 0 0\t\t\t\t\t\tx\t\t\n"},
        {"a hidden name", "KNOT-SYNC 1\nE\tu\t.x.ics\t0000000000000000\t-\t0 1 1 0 0 0\t\t\t\t\t\tx\t\t\n"},
        {"no name", "KNOT-SYNC 1\nE\tu\t\t0000000000000000\t-\t0 1 1 0 0 0\t\t\t\t\t\tx\t\t\n"},
    };
    for (const auto& [name, bad] : damaged) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ParseSideFile(bad, back, error));
        EXPECT_FALSE(error.empty());
    }
    // The extension follows the case of the table's own. In the last path the dot belongs to the
    // directory, so .SYN is appended and not put in place of "y/KNOTAN".
    EXPECT_EQ(SideFilePath("/x/KNOTAN.DBF"), "/x/KNOTAN.SYN");
    EXPECT_EQ(SideFilePath("/x/knotan.dbf"), "/x/knotan.syn");
    EXPECT_EQ(SideFilePath("/x.y/KNOTAN"), "/x.y/KNOTAN.SYN");
}

TEST_F(SyncMergeTest, FileNamesAreSafeAndPatchesKeepWhatKnotCannotHold) {
    // Slashes and spaces become underscores, and a name that would begin with a dot gets one in
    // front: "../x/y z" turns into ".._x_y_z", then "_.._x_y_z.ics". The side file refuses paths
    // and hidden names, so these names must never be either.
    EXPECT_EQ(FileNameOfUid("abc@knot"), "abc@knot.ics");
    EXPECT_EQ(FileNameOfUid("../x/y z"), "_.._x_y_z.ics");
    EXPECT_EQ(FileNameOfUid(".hidden"), "_.hidden.ics");
    // Long uids are cut so that the name stays well below the 255 bytes that Linux file systems
    // commonly allow.
    EXPECT_LT(FileNameOfUid(std::string(500, 'a')).size(), 210u);

    // The folder's item has an end, an attendee and an alarm that knot's version below lacks; a
    // patch must carry them over.
    const std::string item = synctest::SyncTest::Item(
        "u1", "SUMMARY:Concert\r\nDTSTART:20270210T190000Z\r\nDTEND:20270210T220000Z\r\nSEQUENCE:3\r\n"
              "ATTENDEE:mailto:a@example.org\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nDESCRIPTION:x\r\n"
              "END:VALARM\r\n");
    const std::string knot = synctest::SyncTest::Item(
        "u1", "SUMMARY:Concert hall\r\nDTSTART:20270211T200000Z\r\nDESCRIPTION:tickets\r\nCATEGORIES:Appointment\r\n");
    // Only the title may come from knot's version, so its new start and its description must not
    // appear. SEQUENCE goes from 3 to 4 because the item changed.
    const std::string title = PatchItem(item, knot, PatchTitle);
    EXPECT_NE(title.find("SUMMARY:Concert hall"), std::string::npos) << title;
    EXPECT_NE(title.find("DTSTART:20270210T190000Z"), std::string::npos) << title;
    EXPECT_EQ(title.find("tickets"), std::string::npos) << title;
    for (const char* kept : {"DTEND:20270210T220000Z", "ATTENDEE:mailto:a@example.org", "BEGIN:VALARM", "TRIGGER:-PT1H",
                             "SEQUENCE:4"})
        EXPECT_NE(title.find(kept), std::string::npos) << kept << " in " << title;
    // The concert lasts from 19:00 to 22:00. With the start moved to 20:00 on the next day, the
    // three hours are kept and the end becomes 23:00 on that day.
    const std::string dates = PatchItem(item, knot, PatchDates | PatchTexts);
    EXPECT_NE(dates.find("DTSTART:20270211T200000Z"), std::string::npos) << dates;
    EXPECT_NE(dates.find("DTEND:20270211T230000Z"), std::string::npos) << "the end moves with the start: " << dates;
    EXPECT_NE(dates.find("DESCRIPTION:tickets"), std::string::npos) << dates;
    // The line break is part of the search because "SUMMARY:Concert" alone would also be found in
    // "SUMMARY:Concert hall".
    EXPECT_NE(dates.find("SUMMARY:Concert\r\n"), std::string::npos) << dates;
    // Text that is no calendar has nothing to patch, so knot's version is returned whole, whatever
    // parts were asked for.
    EXPECT_EQ(PatchItem("not a calendar", knot, PatchTitle), knot);
}

}  // namespace
