// Tests of whole rounds between the events table and a folder of calendar files: a first round
// joining a phone's calendar, changes from either side, conflicts, the purge, and the refusals.
#include "SyncTestSupport.h"

#include "exchange/CalendarExport.h"
#include "sync/ExportUids.h"
#include "sync/SideFile.h"

#include <fstream>
#include <functional>

using namespace knot;
using knot::sync::SyncResult;
using knot::sync::SyncSummary;

namespace {

// Runs whole sync rounds over a table and a folder in a temporary directory and checks each
// through four views: the rows, the files, the side file's text and the lines the round reports.
// Most tests start with JoinPhone, which leaves three rows and three files in agreement, then
// change one side or both, run a round and compare its counts and messages. Each test also calls
// ExpectQuietRound, because a round that settled everything must find nothing to do when repeated.
// Rows are addressed by number, so the order in which JoinPhone creates them matters to every test
// built on it.
class SyncRoundTest : public synctest::SyncTest {
protected:
    // The side file's text, "" when there is none.
    std::string SideText() const {
        // The path follows from the table's path. A missing side file and an empty one read the
        // same here.
        const std::string path = knot::sync::SideFilePath(tablePath());
        return testsupport::Exists(path) ? testsupport::ReadFile(path) : "";
    }
    // A round that must leave every file as it was.
    void ExpectQuietRound() {
        // All three views are captured before the round, so the comparisons below catch a rewrite
        // that the counts do not mention.
        const auto files = Files();
        const std::string side = SideText(), rows = Rows();
        const SyncResult quiet = Round();
        EXPECT_TRUE(quiet.ok) << Said(quiet);
        // The summary has no part about removed rows when there are none; with one it ends in ", 1
        // row removed".
        EXPECT_EQ(SyncSummary(quiet.counts), "0 events written, 0 removed, 0 rows changed from the folder, 0 added");
        // Said is empty only when there is neither an error nor a reported line.
        EXPECT_EQ(Said(quiet), "");
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(SideText(), side);
        EXPECT_EQ(Rows(), rows);
    }
    // The three events of the start: a birthday and an appointment here, the appointment and a
    // concert on the phone.
    void JoinPhone() {
        Add(Row("Anna", "Birthday", Annual, 12, 3, 0, 0, 1980));
        // The hour goes into the field named MINUTES: the 10 here matches T100000Z in the phone's
        // file, and the concert at 19:00 comes back as "19 0".
        Add(Row("", "Dentist", Appointment, 20, 1, 10, 0, 2027), "bring card");
        // Text, notes and start agree with the Dentist row, so the first round has to pair the two
        // although the row has never had this UID.
        WriteItem("phone-dentist.ics", Item("dentist@phone", "SUMMARY:Dentist\r\nDESCRIPTION:bring card\r\n"
                                                             "DTSTART:20270120T100000Z\r\n"));
        // The end time and the alarm have no place in the row made from this item. Later tests
        // look for them in the file to show that a write by the round keeps them.
        WriteItem("phone-concert.ics",
                  Item("concert@phone", "SUMMARY:Concert\r\nDTSTART:20270210T190000Z\r\nDTEND:20270210T220000Z\r\n"
                                        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nDESCRIPTION:go\r\nEND:VALARM\r\n"));
        const SyncResult first = Round();
        ASSERT_TRUE(first.ok) << Said(first);
        // The written event is Anna's birthday and the added row is the concert. The dentist,
        // already on both sides, counts in neither.
        ASSERT_EQ(SyncSummary(first.counts), "1 event written, 0 removed, 0 rows changed from the folder, 1 added");
    }
};

TEST_F(SyncRoundTest, AFirstRoundJoinsBothSidesAndDoublesNothing) {
    JoinPhone();
    // The concert is appended behind the two existing rows and becomes number 3, which later tests
    // rely on. Rows prints type 6 as 3.
    EXPECT_EQ(Rows(), "Anna|Birthday|0 12 3 0 0 1980|\n"
                      "|Dentist|3 20 1 10 0 2027|bring card\n"
                      "|Concert|3 10 2 19 0 2027|\n");
    // One new file for the birthday beside the phone's two; a third dentist or concert file would
    // mean doubling.
    EXPECT_EQ(Files().size(), 3u);
    const std::string anna = FileHolding("SUMMARY:Anna's Birthday");
    // Dropping the four characters of ".ics" leaves the stem, and the file holding that stem as
    // its UID must be the same file.
    EXPECT_EQ(anna, FileHolding("UID:" + anna.substr(0, anna.size() - 4))) << "named by its UID";
    ExpectQuietRound();
}

TEST_F(SyncRoundTest, ChangesInTheFolderReachTheTableAndKnotsChangesKeepWhatItCannotHold) {
    JoinPhone();
    const std::string anna = FileHolding("Anna's Birthday");
    // The summary is split back into the two fields: "Anna Smith's Birthday" becomes NAME "Anna
    // Smith" and EVENT "Birthday".
    EditItem(anna, "SUMMARY:Anna's Birthday", "SUMMARY:Anna Smith's Birthday");
    EditItem("phone-dentist.ics", "DESCRIPTION:bring card", "DESCRIPTION:bring card and list");
    std::filesystem::remove(vdir() + "phone-concert.ics");
    // The name x7f3a.ics shares nothing with the UID party@web, so the later write cannot find
    // this file by a name made from the UID.
    WriteItem("x7f3a.ics", Item("party@web", "SUMMARY:Party\r\nDTSTART:20270305T200000Z\r\nDTEND:20270306T010000Z\r\n"
                                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT2H\r\nDESCRIPTION:gift\r\n"
                                             "END:VALARM\r\n"));
    SyncResult round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    // The two changed rows are Anna and the dentist, the added one is the party, and the removed
    // one is the concert.
    EXPECT_EQ(SyncSummary(round.counts),
              "0 events written, 0 removed, 2 rows changed from the folder, 1 added, 1 row removed");
    // With the concert gone, the appended party takes number 3, the number used for it below.
    EXPECT_EQ(Rows(), "Anna Smith|Birthday|0 12 3 0 0 1980|\n"
                      "|Dentist|3 20 1 10 0 2027|bring card and list\n"
                      "|Party|3 5 3 20 0 2027|\n");
    ExpectQuietRound();

    // Knot's own edit of the party: only what changed goes into its file.
    EventRecord party;
    NotesBuffer notes;
    ASSERT_TRUE(ReadEvent(3, party, &notes));
    SetField(party.PHONE, PhoneWidth, "555 0101");
    const NotesBuffer newNotes = "bring a gift";
    // A notes pointer replaces the notes. Where these tests pass nullptr the old notes stay, so
    // the round sees a change in the record alone.
    ASSERT_TRUE(ChangeEvent(3, party, &newNotes));
    round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    EXPECT_EQ(SyncSummary(round.counts), "1 event written, 0 removed, 0 rows changed from the folder, 0 added");
    const std::string text = testsupport::ReadFile(vdir() + "x7f3a.ics");
    // The first four were in the file before and must survive; the last two are Knot's changes.
    // The phone number travels in a property of Knot's own, X-KNOT-PHONE.
    for (const char* kept : {"UID:party@web", "DTEND:20270306T010000Z", "BEGIN:VALARM", "TRIGGER:-PT2H",
                             "DESCRIPTION:bring a gift", "X-KNOT-PHONE:555 0101"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
    // Still three, so the change went into the existing file and not into a second one.
    EXPECT_EQ(Files().size(), 3u);
    ExpectQuietRound();

    // A row removed here removes its file.
    ASSERT_TRUE(RemoveEvent(1));
    round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    EXPECT_EQ(SyncSummary(round.counts), "0 events written, 1 removed, 0 rows changed from the folder, 0 added");
    // Editing the summary changed the file's text but not its name, so anna still names the right
    // file.
    EXPECT_FALSE(testsupport::Exists(vdir() + anna));
    ExpectQuietRound();
}

TEST_F(SyncRoundTest, AFieldChangedOnBothSidesKeepsKnotsAndAChangeOutlivesARemoval) {
    JoinPhone();
    // Both renamed the dentist; the notes changed only in the folder.
    EventRecord dentist;
    NotesBuffer notes;
    ASSERT_TRUE(ReadEvent(2, dentist, &notes));
    // Taken before SetField, because recording the edit needs the row both as it was and as it
    // became.
    const knot::sync::SyncRow before = knot::sync::MakeSyncRow(dentist, notes);
    SetField(dentist.EVENT, EventWidth, "Dentist Lee");
    ASSERT_TRUE(ChangeEvent(2, dentist, nullptr));
    // As the editor records it.
    ASSERT_TRUE(knot::sync::RecordRowEdit(tablePath(), before, knot::sync::MakeSyncRow(dentist, notes)));
    EditItem("phone-dentist.ics", "SUMMARY:Dentist", "SUMMARY:Dentist Kim");
    // This field changed on one side only, so it must arrive in the row even though the same round
    // settles a conflict over EVENT: fields are merged one by one.
    EditItem("phone-dentist.ics", "DESCRIPTION:bring card", "DESCRIPTION:bring card twice");
    // The concert changed here and removed in the folder; the birthday removed here and
    // changed in the folder.
    EventRecord concert;
    ASSERT_TRUE(ReadEvent(3, concert, &notes));
    const NotesBuffer concertNotes = "seats 12, 13";
    ASSERT_TRUE(ChangeEvent(3, concert, &concertNotes));
    std::filesystem::remove(vdir() + "phone-concert.ics");
    const std::string anna = FileHolding("Anna's Birthday");
    EditItem(anna, "SUMMARY:Anna's Birthday", "SUMMARY:Anna's Birthday party");
    // Removing row 1 comes last, so the numbers 2 and 3 used above still name the dentist and the
    // concert.
    ASSERT_TRUE(RemoveEvent(1));

    const SyncResult round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    // A change wins over a removal whichever side made it, while a field changed on both sides
    // keeps Knot's value. Each such decision is reported, with both values for the field.
    EXPECT_EQ(Said(round),
              "'Concert' was removed in the folder and changed here; it is written again\n"
              "'Dentist Lee': EVENT changed here and in the folder; kept 'Dentist Lee', not 'Dentist Kim'\n"
              "'Anna's Birthday party' was removed here and changed in the folder; it is back in the list\n");
    // The birthday returns as a new row at the end, not in its old first place. "Anna's Birthday
    // party" splits into "Anna" and "Birthday party".
    EXPECT_EQ(Rows(), "|Dentist Lee|3 20 1 10 0 2027|bring card twice\n"
                      "|Concert|3 10 2 19 0 2027|seats 12, 13\n"
                      "Anna|Birthday party|0 12 3 0 0 1980|\n");
    // Looked up by UID because the file was deleted and written again, and the test leaves its new
    // name open.
    const std::string concertText = testsupport::ReadFile(vdir() + FileHolding("UID:concert@phone"));
    // The end time and alarm were gone from the folder and have no place in the row, so the round
    // must restore them from what it stored of the item. The comma in the notes is escaped with a
    // backslash, as iCalendar text requires.
    for (const char* kept : {"DTEND:20270210T220000Z", "TRIGGER:-PT1H", "DESCRIPTION:seats 12\\, 13"})
        EXPECT_NE(concertText.find(kept), std::string::npos) << kept << " in " << concertText;
    EXPECT_NE(testsupport::ReadFile(vdir() + "phone-dentist.ics").find("SUMMARY:Dentist Lee"), std::string::npos);
    ExpectQuietRound();
}

// What another program does to the folder while a round runs, between its reading and its writing.
std::function<void()> meanwhile;
// Forwards to a std::function so that the hook can run a lambda that captures a test's locals. It
// must be set first, as calling an empty one throws.
void Meanwhile() { meanwhile(); }

TEST_F(SyncRoundTest, AFileChangedWhileTheRoundRunsIsLeftForTheNextRound) {
    JoinPhone();
    const std::string anna = FileHolding("SUMMARY:Anna's Birthday");
    // Here the concert's phone changes and Anna's birthday goes ...
    EventRecord concert;
    NotesBuffer notes;
    ASSERT_TRUE(ReadEvent(3, concert, &notes));
    SetField(concert.PHONE, PhoneWidth, "555 0199");
    ASSERT_TRUE(ChangeEvent(3, concert, nullptr));
    ASSERT_TRUE(RemoveEvent(1));
    // ... while vdirsyncer brings changes of both files from the server.
    meanwhile = [&] {
        // Puts a description line in front of the end time, which the row will see as new notes.
        EditItem("phone-concert.ics", "DTEND:", "DESCRIPTION:row 12\r\nDTEND:");
        EditItem(anna, "SUMMARY:Anna's Birthday", "SUMMARY:Anna's Birthday brunch");
    };
    // The round has read both files by the time the hook runs and is about to write the one and
    // remove the other, so both edits land in the gap.
    knot::sync::SetBeforeWritesHookForTesting(Meanwhile);
    const SyncResult round = Round();
    // Cleared at once, so that the next rounds do not repeat the edits and the hook does not
    // outlive the locals the lambda refers to.
    knot::sync::SetBeforeWritesHookForTesting(nullptr);
    ASSERT_TRUE(round.ok) << Said(round);
    // Both the planned write and the planned removal are dropped, and neither is counted.
    EXPECT_EQ(SyncSummary(round.counts), "0 events written, 0 removed, 0 rows changed from the folder, 0 added");
    EXPECT_EQ(Said(round), vdir() + "phone-concert.ics changed while this round ran; it is left for the next round\n" +
                               vdir() + anna + " changed while this round ran; it is left for the next round\n");
    EXPECT_NE(testsupport::ReadFile(vdir() + anna).find("brunch"), std::string::npos);

    // The next round has both sides' changes.
    const SyncResult next = Round();
    ASSERT_TRUE(next.ok) << Said(next);
    // The concert counts twice, written for the phone number and changed from the folder for its
    // notes. The added row is the birthday, whose changed file outlives the removal here.
    EXPECT_EQ(SyncSummary(next.counts), "1 event written, 0 removed, 1 row changed from the folder, 1 added");
    EXPECT_EQ(Rows(), "|Dentist|3 20 1 10 0 2027|bring card\n"
                      "|Concert|3 10 2 19 0 2027|row 12\n"
                      "Anna|Birthday brunch|0 12 3 0 0 1980|\n");
    // Rows does not print PHONE, so the file is where both sides' changes to the concert can be
    // seen together.
    const std::string text = testsupport::ReadFile(vdir() + "phone-concert.ics");
    EXPECT_NE(text.find("X-KNOT-PHONE:555 0199"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:row 12"), std::string::npos) << text;
    ExpectQuietRound();
}

// A new event's file takes a name nothing in the folder has: not that of a folder or a link.
TEST_F(SyncRoundTest, ANewFileTakesNoNameOfSomethingElseInTheFolder) {
    Add(Row("Anna", "Birthday", Annual, 12, 3, 0, 0, 1980));
    ASSERT_TRUE(Round().ok);
    const std::string name = FileHolding("SUMMARY:Anna's Birthday");
    ASSERT_FALSE(name.empty());
    // The same row again in a fresh folder, where that name is now a folder of another program.
    std::filesystem::remove(vdir() + name);
    // With the side file still there, the missing file would read as a removal made in the folder.
    // Without it the round starts afresh and wants the same name again.
    std::filesystem::remove(knot::sync::SideFilePath(tablePath()));
    std::filesystem::create_directory(vdir() + name);
    const SyncResult again = Round();
    ASSERT_TRUE(again.ok) << Said(again);
    EXPECT_EQ(SyncSummary(again.counts), "1 event written, 0 removed, 0 rows changed from the folder, 0 added");
    EXPECT_EQ(Said(again), "");
    const std::string written = FileHolding("SUMMARY:Anna's Birthday");
    // The suffix goes before the extension: a taken "abc.ics" gives "abc-2.ics".
    EXPECT_EQ(written, name.substr(0, name.size() - 4) + "-2.ics");
    EXPECT_TRUE(std::filesystem::is_directory(vdir() + name));
    ExpectQuietRound();
}

TEST_F(SyncRoundTest, APurgedAppointmentIsArchivedAndItsFileStays) {
    // The fixed clock stands at 4 January 2027, so this appointment on the 5th is still ahead when
    // the first round writes its file.
    Add(Row("", "Plumber", Appointment, 5, 1, 9, 0, 2027));
    Add(Row("", "Yoga", Weekly, 2, 0));
    ASSERT_TRUE(Round().ok);
    const std::string plumber = FileHolding("SUMMARY:Plumber");
    ASSERT_FALSE(plumber.empty());
    // Moving the clock past the appointment's day is what lets the round take the missing row for
    // a purge and not for a deletion that should remove the file.
    platform::SetClockForTesting(platform::LocalTime{2027, 1, 10, 10, 0, 0});
    ASSERT_TRUE(RemoveEvent(1));  // as the purge does after its day
    const SyncResult round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    EXPECT_EQ(SyncSummary(round.counts), "0 events written, 0 removed, 0 rows changed from the folder, 0 added");
    EXPECT_TRUE(testsupport::Exists(vdir() + plumber));
    EXPECT_NE(SideText().find("\tA\t"), std::string::npos) << "marked archived";
    // The file now has no row, yet it must not be imported again as a new event; the rows below
    // confirm that only Yoga is left.
    ExpectQuietRound();
    EXPECT_EQ(Rows(), "|Yoga|4 2 0 0 0 0|\n");
}

TEST_F(SyncRoundTest, ARoundThatWouldRemoveMostOrCannotReadChangesNothing) {
    JoinPhone();
    const auto files = Files();
    const std::string side = SideText();
    // Runs a round that must fail with a reason and returns that reason. Each case below undoes
    // its damage before the next, so that one refusal cannot cause another.
    const auto refused = [&](const char* what) {
        SCOPED_TRACE(what);
        const SyncResult round = Round();
        EXPECT_FALSE(round.ok);
        EXPECT_FALSE(round.error.empty());
        return round.error;
    };
    // An emptied folder.
    for (const auto& [name, text] : files) std::filesystem::remove(vdir() + name);
    EXPECT_EQ(refused("emptied folder"),
              "this round would remove 3 of the 3 events the folder and the list share (an emptied list or folder?); "
              "nothing was changed");
    EXPECT_EQ(EventCount(), 3);
    for (const auto& [name, text] : files) WriteItem(name, text);
    // An emptied table.
    const std::string table = testsupport::ReadFile(tablePath() + ".DBF");
    // Counts down so that each removal leaves the lower numbers valid.
    for (int n = 3; n >= 1; --n) ASSERT_TRUE(RemoveEvent(n));
    refused("emptied table");
    EXPECT_EQ(Files(), files);
    testsupport::WriteFile(tablePath() + ".DBF", table);
    // A damaged side file, a damaged table, a missing folder.
    testsupport::WriteFile(knot::sync::SideFilePath(tablePath()), side.substr(0, side.size() / 2));
    EXPECT_NE(refused("damaged side file").find("KNOTAN.SYN cannot be used"), std::string::npos);
    testsupport::WriteFile(knot::sync::SideFilePath(tablePath()), side);
    // Twenty bytes are less than the 32 of a dBase file header, so the table cannot be opened.
    testsupport::WriteFile(tablePath() + ".DBF", table.substr(0, 20));
    EXPECT_NE(refused("damaged table").find("cannot be read"), std::string::npos);
    EXPECT_EQ(SideText(), side);
    EXPECT_EQ(Files(), files);
    testsupport::WriteFile(tablePath() + ".DBF", table);
    // A folder that is not there must be an error of its own and not pass for one whose files were
    // all removed.
    std::filesystem::rename(vdir(), dir_.file("moved"));
    EXPECT_NE(refused("no folder").find("cannot be read"), std::string::npos);
    std::filesystem::rename(dir_.file("moved"), vdir());
    // With everything put back, a quiet round shows that none of the refused rounds left a trace.
    ExpectQuietRound();
}

TEST_F(SyncRoundTest, ItemsKnotCannotUseAreLeftAloneAndAnExportTakesTheFoldersUids) {
    JoinPhone();
    WriteItem("broken.ics", "BEGIN:VCALENDAR\r\nnot really\r\n");
    WriteItem("past.ics", Item("past@phone", "SUMMARY:Old\r\nDTSTART:20260101T100000Z\r\n"));
    // Has the UID of phone-dentist.ics, which is already tied to a row, so this second file is
    // passed over.
    WriteItem("twin.ics", Item("dentist@phone", "SUMMARY:Other\r\nDTSTART:20270301T100000Z\r\n"));
    WriteItem("notes.txt", "not an item");
    // Mondays and Thursdays would make two rows on import, but a file is tied to one row, so only
    // the first is taken.
    WriteItem("gym.ics", Item("gym@phone", "SUMMARY:Gym\r\nDTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"));
    SyncResult round = Round();
    ASSERT_TRUE(round.ok) << Said(round);
    // The file notes.txt brings no line at all, unlike the .ics files that cannot be used.
    EXPECT_EQ(Said(round), vdir() + "broken.ics: it holds no event; left alone\n" + vdir() +
                               "twin.ics: another file holds its UID dentist@phone; left alone\n"
                               "'Gym': one row of the 2 the import makes, its first; the file keeps the whole event\n" +
                               vdir() + "past.ics: 'Old' is not imported: it was on 2026-01-01\n");
    // The three from JoinPhone and Gym.
    EXPECT_EQ(EventCount(), 4);
    // These two must go before a quiet round can be expected, while past.ics stays, so its line
    // must not be repeated.
    std::filesystem::remove(vdir() + "broken.ics");
    std::filesystem::remove(vdir() + "twin.ics");
    ExpectQuietRound();

    // The export gives the renamed dentist the phone's UID.
    EventRecord dentist;
    NotesBuffer notes;
    ASSERT_TRUE(ReadEvent(2, dentist, &notes));
    SetField(dentist.PHONE, PhoneWidth, "555");
    ASSERT_TRUE(ChangeEvent(2, dentist, nullptr));
    DirectEventRows rows;
    // No round has run since the phone number changed, so the row differs from what the side file
    // recorded and must still be matched to its UID.
    const ExportOutcome exported = ExportCalendar(rows, false, "UTC", knot::sync::SideFileUids(tablePath()));
    EXPECT_NE(exported.calendar.find("UID:dentist@phone"), std::string::npos) << exported.calendar;
    EXPECT_NE(exported.calendar.find("UID:concert@phone"), std::string::npos);
}

}  // namespace
