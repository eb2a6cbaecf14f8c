// Tests of the event editor on a real events table: layout by kind, saving by kind, browsing, adding, deleting, searching, failures.
#include "EditorTestSupport.h"
#include "storage/StorageTestSupport.h"

#include "core/Dates.h"
#include "storage/EventSearch.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using editortest::Editor;
using editortest::EditorWorld;
using editortest::RowsByDbfread;
using editortest::RowsByKnot;
using platform::DialogWindow;
using namespace knot::editorctl;

// Drives the event editor through its own controls on a real events table, and checks what it
// shows, what it stores and which messages it raises. Except for the test that calls EventMatches
// directly, each test builds an EditorWorld, adds rows, and hands RunEditor a lambda that types
// and clicks while the modal dialog runs. Afterwards the table is read back, by RowsByDbfread as
// an independent reader or by knot's own ReadEvent. Message boxes and pickers are answered inside
// the click that opens them, so world.answer and world.pickers have to be set before that click.
// RunEditor cancels an editor that the steps leave open.
knot::EventRecord Row(const std::string& name, double type, double day, double month, double minutes = 0,
                      double hours = 0, double startYear = 0) {
    // The event text is the same in each row, so expected rows read "Ann|Event|...". The two time
    // columns depend on the kind: an appointment keeps its hour in minutes and its minute in
    // hours, so 14 and 30 show as 02:30pm. An nth-day event keeps the week of the month in
    // minutes.
    return testsupport::EventRow(name, "Event", type, day, month, minutes, hours, startYear);
}

// Makes the events table of a program directory unwritable while it lives: the files and the
// directory read-only and, for root, whom permissions do not stop, the effective user nobody.
// With notesOnly, the table file stays writable and only its memo file is read-only.
class UnwritableTable {
public:
    // dir has to end in a slash, because file names are appended to it as they are. The modes are
    // changed before the user: once the effective user is no longer root, it may not chmod root's
    // files. The directory loses its write bit as well, so that no file can be created, renamed or
    // replaced in it.
    explicit UnwritableTable(std::string dir, bool notesOnly = false) : dir_(std::move(dir)), notesOnly_(notesOnly) {
        ::chmod((dir_ + "KNOTAN.DBF").c_str(), notesOnly ? 0666 : 0444);
        ::chmod((dir_ + "KNOTAN.DBT").c_str(), 0444);
        ::chmod(dir_.c_str(), 0555);
        // Only the effective user changes; the saved user ID stays root, which lets Restore switch
        // back. If the call fails, nobody_ stays false, root can still write, and Works returns
        // false so that the test is skipped.
        if (::geteuid() == 0) nobody_ = ::seteuid(65534) == 0;
    }
    // Also runs when GTEST_SKIP or a failed ASSERT leaves a test early. The tests declare this
    // object after their world, so it is destroyed first and the directory has its write bit back
    // before the world goes.
    ~UnwritableTable() { Restore(); }
    // Tells whether the restriction really took hold; a test that goes on without asking could
    // fail only because its user can still write.
    bool Works() const {
        auto writable = [this](const char* file) {
            // AT_EACCESS makes the check use the effective user. Without it the real user would be
            // asked about, who is still root after seteuid, and the files would seem writable.
            return ::faccessat(AT_FDCWD, (dir_ + file).c_str(), W_OK, AT_EACCESS) == 0;
        };
        // The memo file must be read-only in both modes; the table file must be writable exactly
        // when notesOnly was asked for.
        return !writable("KNOTAN.DBT") && writable("KNOTAN.DBF") == notesOnly_;
    }
    // May be called more than once: tests call it before they read the table back, and the
    // destructor calls it again. The early call is needed because RowsByDbfread writes its script
    // into this directory, which fails while the directory is read-only.
    void Restore() {
        // The user comes back before the modes, since nobody may not chmod these files. The flag
        // is cleared only when the switch succeeds, so a later call tries again.
        if (nobody_ && ::seteuid(0) == 0) nobody_ = false;
        ::chmod(dir_.c_str(), 0755);
        // Sets a fixed mode; the modes the files had before are not remembered.
        for (const char* file : {"KNOTAN.DBF", "KNOTAN.DBT"}) ::chmod((dir_ + file).c_str(), 0644);
    }

private:
    std::string dir_;
    bool notesOnly_;
    // True only while this object holds the effective user changed, so Restore never calls seteuid
    // for an ordinary user.
    bool nobody_ = false;
};

// Opens the editor on one stored row per case and changes nothing, so that every value checked
// comes from how the editor lays out that row.
TEST(EventEditorLayout, ShowsEachKindWithItsBoxesLabelsAgeButtonAndFocus) {
    struct Case {
        const char* name;
        // The row as stored; its type alone decides which of the other columns reach the boxes.
        knot::EventRecord row;
        const char* boxes;   // Month|Day|Year
        const char* labels;  // 1045|1044|1041
        const char* age;     // caption, enabled
        bool weekdayPicking;
        int focus;
        int checked;
        const char* caption;
    };
    // Columns a kind does not use stay hidden even when the row holds them: the monthly row stores
    // month 4 and year 2001 but shows "|15|". Weekdays count from Sunday as 0, so day 6 of the
    // weekly row shows as Saturday in the year box. The nth-day row with day 1, month 5 and
    // minutes 5 shows as month 5, week 5, Monday. Type 9 falls back to the annual layout, with a
    // caption that names no kind.
    const Case cases[] = {
        {"appointment", Row("a", 3, 20, 5, 14, 30, 1995), "5|20|02:30pm", "Month|Day|Time", "&Age off", false,
         MonthBox, AppointmentButton, "Appointment Event..."},
        {"marked appointment", Row("a", 6, 1, 12, 9, 5, 1995), "12|1|09:05am", "Month|Day|Time", "&Age off", false,
         MonthBox, AppointmentButton, "Appointment* Event..."},
        {"weekly", Row("w", 4, 6, 3), "||Saturday", "||Day", "&Day? on", true, YearBox, WeeklyButton,
         "Weekly Event..."},
        {"nth day of month", Row("n", 7, 1, 5, 5), "5|5|Monday", "Month|Week|Day", "&Day? on", true, MonthBox,
         NthDayButton, "Day of Month Event..."},
        {"monthly", Row("m", 2, 15, 4, 0, 0, 2001), "|15|", "|Day|", "&Age off", false, DayBox, MonthlyButton,
         "Monthly Event..."},
        {"bi-monthly", Row("b", 1, 9, 0, 0, 0, 1999), "||", "||", "&Age off", false, NameBox, BiMonthlyButton,
         "Bi-monthly Event..."},
        {"every other week", Row("e", 5, 7, 3, 0, 0, 1995), "3|7|", "Month|Day|", "&Age off", false, MonthBox,
         EveryOtherWeekButton, "Every-Other-Weekly Event..."},
        {"annual", Row("y", 0, 14, 7, 0, 0, 1990), "7|14|1990", "Month|Day|Year", "&Age on", false, MonthBox,
         AnnualButton, "Annual Event..."},
        {"a type that is none", Row("x", 9, 2, 2), "2|2|0", "Month|Day|Year", "&Age on", false, MonthBox,
         AnnualButton, "Event..."},
        {"a month of 13 and a day of 40 are shown as stored", Row("z", 0, 40, 13), "13|40|0", "Month|Day|Year",
         "&Age on", false, MonthBox, AnnualButton, "Annual Event..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        world.AddEvents({c.row});
        // RunEditor takes a record index counted from 0, while the position text counts from 1, so
        // index 0 on a one-row table gives "1 of 1".
        world.RunEditor(0, [&](Editor& e) {
            EXPECT_EQ(e.Text(MonthBox) + "|" + e.Text(DayBox) + "|" + e.Text(YearBox), c.boxes);
            EXPECT_EQ(e.Text(MonthLabel) + "|" + e.Text(DayLabel) + "|" + e.Text(YearLabel), c.labels);
            // Caption and state are joined into one string to match the table. The button changes
            // its caption to "&Day?" for the kinds that pick a weekday.
            EXPECT_EQ(e.Text(AgeButton) + (e.panel.isControlEnabled(AgeButton) ? " on" : " off"), c.age);
            EXPECT_EQ(e.dialog.WeekdayPicking(), c.weekdayPicking);
            EXPECT_EQ(e.Focus(), c.focus);
            // The whole text of the focused box has to be selected, so that typing replaces it.
            // For the bi-monthly kind, which shows no date boxes, that is the name box.
            EXPECT_EQ(e.Selected(c.focus), e.Text(c.focus));
            EXPECT_EQ(e.panel.checkedRadioButton(AnnualButton, NthDayButton), c.checked);
            EXPECT_EQ(e.Caption(), c.caption);
            EXPECT_EQ(e.Position(), "1 of 1");
            EXPECT_EQ(e.Text(NameBox), c.row.NAME);
        });
    }
}

// Saves one event per case through the form, then compares the stored numbers as read by two
// readers. The expected years rest on the world's clock, Monday 8 May 1995.
TEST(EventEditorSave, StoresEachKindAsPythonDbfreadReadsIt) {
    struct Case {
        const char* name;
        knot::EventRecord stored;
        int kind;             // the kind button clicked first; 0 for none
        const char* month;    // typed into the boxes afterwards; null leaves a box as shown
        const char* day;
        const char* year;
        const char* numbers;  // TYPE DAY MONTH MINUTES HOURS STARTYR as stored
    };
    // The expected numbers put the day before the month: month "7", day "14" and year "1990"
    // become "0 14 7 0 0 1990". An appointment takes its year from the clock: 20 May is still to
    // come and gets 1995, 2 January has passed and gets 1996. Its time 9:05pm is stored as 21 in
    // MINUTES and 5 in HOURS.
    const Case cases[] = {
        {"annual with a start year", Row("", 0, 0, 0), AnnualButton, "7", "14", "1990", "0 14 7 0 0 1990"},
        {"annual: numbers from the start of the text, 0 without", Row("", 0, 0, 0), AnnualButton, " 3x", "  +8 ",
         "about", "0 8 3 0 0 0"},
        {"annual: 29 February", Row("", 0, 0, 0), AnnualButton, "2", "29", "", "0 29 2 0 0 0"},
        {"annual: a number too wide for the column is held at its largest", Row("", 0, 0, 0), AnnualButton, "1", "1",
         "123456789012", "0 1 1 0 0 99999999"},
        {"appointment after today: this year, hour in MINUTES", Row("", 0, 0, 0), AppointmentButton, "5", "20",
         "2:30 PM", "3 20 5 14 30 1995"},
        {"appointment before today: next year", Row("", 0, 0, 0), AppointmentButton, "1", "2", "9:05pm",
         "3 2 1 21 5 1996"},
        {"marked appointment saved with Appointment selected stays marked", Row("", 6, 20, 5, 14, 30, 1995), 0,
         nullptr, nullptr, nullptr, "6 20 5 14 30 1995"},
        {"weekly: weekday from the year box, no month, no year", Row("", 0, 9, 9, 0, 0, 1990), WeeklyButton, "5", "3",
         "saturday", "4 6 0 0 0 0"},
        {"weekly: an unknown weekday is Sunday", Row("", 4, 3, 0), 0, nullptr, nullptr, "Funday", "4 0 0 0 0 0"},
        {"nth day: the week from the day box", Row("", 0, 0, 0), NthDayButton, "5", "5", "Monday",
         "7 1 5 5 0 0"},
        {"nth day: an empty week is the first", Row("", 0, 0, 0), NthDayButton, "5", "", "TUESDAY", "7 2 5 1 0 0"},
        {"nth day: week 6 is the first", Row("", 0, 0, 0), NthDayButton, "11", "6", "Thursday", "7 4 11 1 0 0"},
        {"nth day: week 0 is the first", Row("", 0, 0, 0), NthDayButton, "11", "0", "Thursday", "7 4 11 1 0 0"},
        {"monthly: no month", Row("", 0, 0, 0), MonthlyButton, "5", "15", "2001", "2 15 0 0 0 2001"},
        {"bi-monthly: no month, the day as typed", Row("", 0, 0, 0), BiMonthlyButton, "5", "9", "1999",
         "1 9 0 0 0 1999"},
        {"every other week: the current year", Row("", 0, 0, 0), EveryOtherWeekButton, "3", "7", "1980",
         "5 7 3 0 0 1995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        world.AddEvents({c.stored});
        const int result = world.RunEditor(0, [&](Editor& e) {
            // The kind is clicked before anything is typed, because the click lays out the date
            // boxes anew and could replace typed text. Month and day are then typed even for kinds
            // that do not use them, to show that such text is not stored: the weekly case types
            // month 5 and stores 0.
            if (c.kind) e.Click(c.kind);
            if (c.month) e.Type(MonthBox, c.month);
            if (c.day) e.Type(DayBox, c.day);
            if (c.year) e.Type(YearBox, c.year);
            // The blanks around the name must not be stored. RowsByDbfread strips the name itself,
            // so it is the comparison with RowsByKnot that can show a leading blank left in the
            // table.
            e.Type(NameBox, "  Ann  ");
            e.Type(EventBox, "Party");
            e.Click(platform::IdOk);
        });
        EXPECT_EQ(result, platform::IdOk);
        const std::string row = std::string("Ann|Party|") + c.numbers + "|\n";
        EXPECT_EQ(RowsByDbfread(world.programDir()), row);
        EXPECT_EQ(RowsByKnot(), row);
        // "Ann|Party|" is 10 characters long, so row[10] is the type, which has a single digit.
        // The check depends on the name and event typed above; other texts would move the index.
        EXPECT_EQ(knot::LastSavedType(), row[10] - '0');
    }
}

// Moving to another event saves the current one, so the first Next stores Ann's changes and the
// Previous after it stores Bob's note. Only what is typed after the last move is still unsaved at
// Escape.
TEST(EventEditorSave, TextsAreCutNotesKeptOrDroppedAndEscapeWritesNothing) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 3, 4), Row("Bob", 0, 5, 6)});
    const std::string longName(85, 'n');
    world.RunEditor(0, [&](Editor& e) {
        e.Type(NameBox, longName);
        // Neither row reader lists the phone, so this cut, from 45 characters to 39, is checked at
        // the end through ReadEvent.
        e.Type(PhoneBox, std::string(45, '5'));
        e.Type(NotesBox, "Call first\r\nthen visit");
        e.Click(NextButton);
        EXPECT_EQ(e.Position(), "2 of 2");
        e.Type(NotesBox, "Bob's note");
        e.Click(PreviousButton);
        EXPECT_EQ(e.Text(NotesBox), "Call first\r\nthen visit");
        e.Click(NextButton);
        e.Type(NotesBox, "");  // an emptied box leaves the event without notes
        e.Type(NameBox, "Escaped");
        // The question comes up inside the notify below, so its answer has to be set first. No
        // discards both the emptied notes and the name "Escaped", which is why Bob's row is still
        // expected with its note.
        world.answer = platform::IdNo;  // to "Do you want to save them?"
        e.panel.notify(platform::IdCancel, platform::Notify::Command);
        EXPECT_FALSE(e.panel.window()->isVisible());
    });
    const std::string expected = std::string(78, 'n') + "|Event|0 3 4 0 0 0|Call first\\nthen visit\n"
                                 "Bob|Event|0 5 6 0 0 0|Bob's note\n";
    EXPECT_EQ(RowsByDbfread(world.programDir()), expected);
    knot::EventRecord first;
    knot::ReadEvent(1, first, nullptr);
    EXPECT_EQ(std::string(first.PHONE), std::string(39, '5'));
}

TEST(EventEditorSave, OkPacksTheNotesThatEveryReaderStillFinds) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 3, 4), Row("Bob", 0, 5, 6)});
    world.RunEditor(0, [&](Editor& e) {
        // Each round saves both notes once, Ann's through Next and Bob's through Previous, which
        // makes ten saves. Only the texts of round 4 may remain. The loop ends on Ann with nothing
        // unsaved, so OK has only the packing left to do.
        for (int round = 0; round < 5; ++round) {
            e.Type(NotesBox, "Ann's note " + std::to_string(round));
            e.Click(NextButton);
            e.Type(NotesBox, "Bob's note " + std::to_string(round));
            e.Click(PreviousButton);
        }
        e.Click(platform::IdOk);
    });
    const std::string expected = "Ann|Event|0 3 4 0 0 0|Ann's note 4\nBob|Event|0 5 6 0 0 0|Bob's note 4\n";
    EXPECT_EQ(RowsByDbfread(world.programDir()), expected);
    EXPECT_EQ(RowsByKnot(), expected);
    // Packed: the memo file holds its header block and one block per note.
    struct stat info {};
    ASSERT_EQ(::stat((world.programDir() + "KNOTAN.DBT").c_str(), &info), 0);
    // One header block and two notes that each fit in one block of 512 bytes make 1536 bytes,
    // however often the notes were rewritten. A larger file would mean that replaced notes were
    // still in it.
    EXPECT_EQ(info.st_size, 3 * 512);
}

// The cut has to happen in the box itself, so that the user sees what will be stored; the stored
// notes are then compared with the same prefix.
TEST(EventEditorSave, ALongerPasteIntoTheNotesIsCutAtTheLimit) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 3, 4)});
    std::string pasted;
    // Each line has 19 characters plus "\r\n", 21 in all, so 2000 lines make 42000 characters,
    // well past the limit.
    for (int i = 0; i < 2000; ++i) pasted += "line " + std::to_string(i % 10) + " of the notes\r\n";
    ASSERT_GT(pasted.size(), 40000u);
    world.RunEditor(0, [&](Editor& e) {
        e.Type(NotesBox, pasted);
        // Line ends count as two characters here. 29998 characters are 1428 whole lines (29988)
        // and the first 10 characters of the next, so the cut falls inside a line and not between
        // "\r" and "\n".
        EXPECT_EQ(e.Text(NotesBox).size(), 29998u);
        e.Type(NameBox, "Ann");
        e.Click(platform::IdOk);
    });
    knot::EventRecord r;
    knot::NotesBuffer notes;
    ASSERT_TRUE(knot::ReadEvent(1, r, &notes));
    EXPECT_EQ(notes, pasted.substr(0, 29998));
}

// Follows the position text through browsing, adding and deleting. After a deletion the editor
// shows the event that moved into the gap, or the new last one when the last was deleted: deleting
// the second of five leaves "2 of 4" on E3.
TEST(EventEditorBrowse, PositionsAfterBrowsingAddingAndDeleting) {
    struct Case {
        const char* name;
        int rows;
        int start;  // record index handed over by the main view
        std::vector<int> clicks;
        int answer;  // to "Are you sure?"
        const char* position;
        const char* shownName;
    };
    const Case cases[] = {
        {"opens after the record index", 5, 2, {}, platform::IdYes, "3 of 5", "E3"},
        {"index 0 opens on the first", 5, 0, {}, platform::IdYes, "1 of 5", "E1"},
        {"an index past the end opens on the first", 5, 9, {}, platform::IdYes, "1 of 5", "E1"},
        {"an empty table gets one blank event", 0, 0, {}, platform::IdYes, "1 of 1", ""},
        {"> and < step", 5, 0, {NextButton, NextButton, PreviousButton}, platform::IdYes, "2 of 5", "E2"},
        {"< on the first stays", 5, 0, {PreviousButton}, platform::IdYes, "1 of 5", "E1"},
        {"> on the last stays", 5, 4, {NextButton}, platform::IdYes, "5 of 5", "E5"},
        {"last and first", 5, 1, {LastButton}, platform::IdYes, "5 of 5", "E5"},
        {"first", 5, 3, {FirstButton}, platform::IdYes, "1 of 5", "E1"},
        {"new appends", 5, 1, {NewButton}, platform::IdYes, "6 of 6", ""},
        {"deleting the last of five shows the fourth", 5, 4, {DeleteButton}, platform::IdYes, "4 of 4", "E4"},
        {"deleting the second of five shows the former third", 5, 1, {DeleteButton}, platform::IdYes, "2 of 4",
         "E3"},
        {"No keeps everything", 5, 1, {DeleteButton}, platform::IdNo, "2 of 5", "E2"},
        {"deleting the only event", 1, 0, {DeleteButton}, platform::IdYes, "0 of 0", ""},
        {"then the first-event button", 1, 0, {DeleteButton, FirstButton}, platform::IdYes, "1 of 0", ""},
        {"then New", 1, 0, {DeleteButton, NewButton}, platform::IdYes, "1 of 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        std::vector<knot::EventRecord> rows;
        // Names carry the original row number, so the name shown tells which event is on screen
        // even after a deletion has shifted the positions. Day i of January is a possible date for
        // up to 31 rows; an impossible one would stop the editor from leaving the event.
        for (int i = 1; i <= c.rows; ++i) rows.push_back(Row("E" + std::to_string(i), 0, i, 1));
        // With no rows the table stays empty, and the blank event that the case expects is made by
        // the editor when it opens.
        if (!rows.empty()) world.AddEvents(rows);
        world.answer = c.answer;
        world.RunEditor(c.start, [&](Editor& e) {
            for (int id : c.clicks) e.Click(id);
            // Position and name are read before OK, because closing drops a new event that was
            // left untouched.
            EXPECT_EQ(e.Position(), c.position);
            EXPECT_EQ(e.Text(NameBox), c.shownName);
            e.Click(platform::IdOk);
        });
    }
}

// Clicking Appointment on a marked appointment (type 6) asks whether to re-activate it. Yes turns
// it into type 3, No leaves it at 6. New then takes over the kind shown but not the mark.
TEST(EventEditorKinds, AMarkedAppointmentIsReactivatedOnlyOnYesAndNewNeverStartsMarked) {
    for (int answer : {platform::IdYes, platform::IdNo}) {
        SCOPED_TRACE(answer == platform::IdYes ? "Yes" : "No");
        EditorWorld world;
        world.AddEvents({Row("Dentist", 6, 20, 5, 14, 30, 1995)});
        world.answer = answer;
        world.RunEditor(0, [&](Editor& e) {
            e.Click(AppointmentButton);
            EXPECT_EQ(e.Caption(), answer == platform::IdYes ? "Appointment Event..." : "Appointment* Event...");
            e.Click(NewButton);
            EXPECT_EQ(e.Caption(), "Appointment Event...");
            EXPECT_EQ(e.panel.checkedRadioButton(AnnualButton, NthDayButton), AppointmentButton);
            // The typed date is what keeps the new event: an untouched one would leave no row.
            // Name and event stay empty, so its row reads "||3 1 6 0 0 1995|", in the current year
            // since 1 June comes after 8 May.
            e.Type(MonthBox, "6");
            e.Type(DayBox, "1");
            e.Click(platform::IdOk);
        });
        // The log holds exactly one question, which also shows that neither New nor OK asks about
        // the mark again.
        EXPECT_EQ(world.Messages(),
                  "Delete Event! | question | Yes/No | This appointment is marked to be purged.  Do you want to "
                  "re-activate it?  -> " + std::string(answer == platform::IdYes ? "Yes" : "No") + "\n");
        const std::string first = answer == platform::IdYes ? "3" : "6";
        EXPECT_EQ(RowsByDbfread(world.programDir()), "Dentist|Event|" + first + " 20 5 14 30 1995|\n||3 1 6 0 0 1995|\n");
    }
}

// Goes from annual to two kinds whose year box means something else, and back. The typed 1980 has
// to return, not the stored 1990 and not the "00:00am" that the appointment put in the same box.
TEST(EventEditorKinds, AnotherKindKeepsTheTypedDateWhereItHasTheSameBoxes) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7, 0, 0, 1990)});
    world.RunEditor(0, [&](Editor& e) {
        auto boxes = [&e] { return e.Text(MonthBox) + "|" + e.Text(DayBox) + "|" + e.Text(YearBox); };
        e.Type(MonthBox, "3");
        e.Type(DayBox, "9");
        e.Type(YearBox, "1980");
        e.Click(EveryOtherWeekButton);
        EXPECT_EQ(boxes(), "3|9|");
        e.Click(AppointmentButton);
        EXPECT_EQ(boxes(), "3|9|00:00am");
        e.Click(AnnualButton);
        EXPECT_EQ(boxes(), "3|9|1980");
        e.Click(platform::IdOk);
    });
    EXPECT_EQ(RowsByDbfread(world.programDir()), "Ann|Event|0 9 3 0 0 1980|\n");
}

// Both ways of leaving the picker without a choice must leave the form alone: typed text that is
// not yet saved in the first event, and the stored weekday in the second.
TEST(EventEditorPickers, NothingChosenKeepsTheEventAndTheWeekday) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "OK with no line chosen");
        EditorWorld world;
        world.AddEvents({Row("Ann", 0, 14, 7), Row("Wes", 4, 2, 0)});
        // Template 105 serves both the choice of an event text and the choice of a weekday, so
        // this one entry answers both buttons. The flag is captured by value, because the function
        // is kept in the map and called later.
        world.pickers[105] = [cancel](DialogWindow& d) { d.panel().click(cancel ? platform::IdCancel : platform::IdOk); };
        world.RunEditor(0, [&](Editor& e) {
            e.Type(EventBox, "Party");
            e.Click(ChooseButton);
            EXPECT_EQ(e.Text(EventBox), "Party");
            e.Click(NextButton);
            e.Click(AgeButton);  // "&Day?"
            EXPECT_EQ(e.Text(YearBox), "Tuesday");
            e.Click(platform::IdOk);
        });
        EXPECT_EQ(RowsByDbfread(world.programDir()), "Ann|Party|0 14 7 0 0 0|\nWes|Event|4 2 0 0 0 0|\n");
    }
}

// Covers each answer to the question about unsaved changes, including a Yes whose save is refused.
// In that last case the form must stay open with the typed text.
TEST(EventEditorEscape, ChangesAreSavedOnYesDroppedOnNoAndKeptOnCancel) {
    const std::string question =
        "Save Event! | question | Yes/No/Cancel | This event has changes that are not saved.  Do you want to save "
        "them? -> ";
    struct Case {
        const char* name;
        const char* typedName;  // null: nothing typed
        const char* month;      // typed into the Month box; null leaves it
        int answer;
        int result;       // DoModal's
        bool stillOpen;   // after Escape
        const char* rows;
        std::string messages;
    };
    // In the two cases that stay open, RunEditor ends the editor itself and answers No. That is
    // why their messages end with a second question and their result is IdCancel.
    const Case cases[] = {
        {"nothing changed: no question", nullptr, nullptr, platform::IdYes, platform::IdCancel, false,
         "Ann|Event|0 14 7 0 0 0|\n", ""},
        {"Yes saves", "Annie", nullptr, platform::IdYes, platform::IdOk, false, "Annie|Event|0 14 7 0 0 0|\n",
         question + "Yes\n"},
        {"No discards", "Annie", nullptr, platform::IdNo, platform::IdCancel, false, "Ann|Event|0 14 7 0 0 0|\n",
         question + "No\n"},
        {"Cancel returns to the form", "Annie", nullptr, platform::IdCancel, platform::IdCancel, true,
         "Ann|Event|0 14 7 0 0 0|\n", question + "Cancel\n" + question + "No\n"},
        {"Yes with a month no event can have: refused, the form stays", "Annie", "13", platform::IdYes,
         platform::IdCancel, true, "Ann|Event|0 14 7 0 0 0|\n",
         question + "Yes\nOh Knot! | exclamation | OK | The Month box holds \"13\", which is no month: type a "
                    "month from 1 to 12. -> OK\n" + question + "No\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        world.AddEvents({Row("Ann", 0, 14, 7)});
        world.answer = c.answer;
        const int result = world.RunEditor(0, [&](Editor& e) {
            if (c.typedName) e.Type(NameBox, c.typedName);
            if (c.month) e.Type(MonthBox, c.month);
            e.panel.notify(platform::IdCancel, platform::Notify::Command);  // Escape, or the close box
            EXPECT_EQ(e.panel.window()->isVisible(), c.stillOpen);
            // Cases that stay open have to give a typedName, since it is compared here; the null
            // that means "nothing typed" cannot be compared with a string.
            if (c.stillOpen) {
                EXPECT_EQ(e.Text(NameBox), c.typedName);
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(RowsByDbfread(world.programDir()), c.rows);
        EXPECT_EQ(world.Messages(), c.messages);
    }
}

// A new event counts only once something is typed into it. Left untouched, its row has to be gone
// again whichever way the user leaves it.
TEST(EventEditorNew, ANewEventLeftUntouchedLeavesNoBlankRow) {
    using Step = std::function<void(Editor&, EditorWorld&)>;
    // Each helper returns a step that runs later, inside the editor, so the id or answer is
    // captured by value; a reference would dangle by then.
    auto click = [](int id) { return Step([id](Editor& e, EditorWorld&) { e.Click(id); }); };
    auto escape = [](int answer) {
        return Step([answer](Editor& e, EditorWorld& w) {
            w.answer = answer;
            e.panel.notify(platform::IdCancel, platform::Notify::Command);
        });
    };
    // Fills in a name and a possible date, so that the event counts as changed and its save is not
    // refused.
    auto typeDate = Step([](Editor& e, EditorWorld&) {
        e.Type(NameBox, "Cid");
        e.Type(MonthBox, "9");
        e.Type(DayBox, "1");
    });
    struct Case {
        const char* name;
        int rows;  // in the table before
        std::vector<Step> steps;
        const char* shown;  // position after the steps while the editor is still open; null when closed
        const char* names;  // the names in the table afterwards
    };
    // The counts show when the blank row goes. New followed by < gives "2 of 2", because the blank
    // third event is dropped on leaving, while with a typed event the same steps give "2 of 3".
    // Clicking > or New while on the blank event neither drops it nor adds another.
    const Case cases[] = {
        {"New, then Escape", 2, {click(NewButton), escape(platform::IdYes)}, nullptr, "Ann,Bob,"},
        {"New, then <", 2, {click(NewButton), click(PreviousButton)}, "2 of 2", "Ann,Bob,"},
        {"New, then the first event", 2, {click(NewButton), click(FirstButton)}, "1 of 2", "Ann,Bob,"},
        {"New, then > on it stays on it", 2, {click(NewButton), click(NextButton)}, "3 of 3", "Ann,Bob,"},
        {"New twice makes one new event", 2, {click(NewButton), click(NewButton)}, "3 of 3", "Ann,Bob,"},
        {"New, then OK", 2, {click(NewButton), click(platform::IdOk)}, nullptr, "Ann,Bob,"},
        {"the blank event of an empty table, then OK", 0, {click(platform::IdOk)}, nullptr, ""},
        {"New, typed, Escape and No", 2, {click(NewButton), typeDate, escape(platform::IdNo)}, nullptr, "Ann,Bob,"},
        {"New, typed, Escape and Yes", 2, {click(NewButton), typeDate, escape(platform::IdYes)}, nullptr,
         "Ann,Bob,Cid,"},
        {"New, typed, saved by >, then Escape", 2, {click(NewButton), typeDate, click(NextButton),
                                                    escape(platform::IdNo)},
         nullptr, "Ann,Bob,Cid,"},
        {"New, typed, then <", 2, {click(NewButton), typeDate, click(PreviousButton)}, "2 of 3", "Ann,Bob,Cid,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        // rows works as a switch: any number above 0 adds these same two events. A case with
        // another count needs a change here.
        if (c.rows > 0) world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
        world.RunEditor(0, [&](Editor& e) {
            for (const Step& step : c.steps) step(e, world);
            EXPECT_EQ(e.panel.window()->isVisible(), c.shown != nullptr);
            if (c.shown) {
                EXPECT_EQ(e.Position(), c.shown);
                // Whatever is still open is closed with No, so the names read afterwards show only
                // what the steps themselves stored.
                world.answer = platform::IdNo;
                e.panel.notify(platform::IdCancel, platform::Notify::Command);
            }
        });
        std::string names;
        for (int n = 1; n <= knot::EventCount(); ++n) {
            knot::EventRecord r;
            knot::ReadEvent(n, r, nullptr);
            // Each row adds a comma even when its name is empty, so a blank row left behind shows
            // as "Ann,Bob,," and fails the comparison.
            names += std::string(r.NAME) + ",";
        }
        EXPECT_EQ(names, c.names);
    }
}

// Tries the check at several ways of leaving an event. A refusal must name the box, put the focus
// there, keep the typed text, and leave the table unchanged.
TEST(EventEditorChecks, AnImpossibleDateOrTimeIsRefusedNamingTheBoxAndTheFormStays) {
    struct Case {
        const char* name;
        int kind;
        const char* month;
        const char* day;
        const char* year;
        int button;  // how the user leaves the event
        int box;     // that gets the focus
        const char* message;
    };
    const Case cases[] = {
        {"31 April at OK", AnnualButton, "4", "31", "1990", platform::IdOk, DayBox,
         "The Day box holds \"31\", but month 4 has no such day: type a day from 1 to 30."},
        {"month 13 at >", EveryOtherWeekButton, "13", "1", "", NextButton, MonthBox,
         "The Month box holds \"13\", which is no month: type a month from 1 to 12."},
        {"day 40 at Search's find", AnnualButton, "1", "40", "", SearchButton, DayBox,
         "The Day box holds \"40\", which is no day of a month: type a day from 1 to 31."},
        {"the time 930 at New", AppointmentButton, "5", "20", "930", NewButton, YearBox,
         "The Time box holds \"930\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"the time 24:00 at OK", AppointmentButton, "5", "20", "24:00", platform::IdOk, YearBox,
         "The Time box holds \"24:00\", which is no time of day: type a time such as 9:30am or 2:15pm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
        const std::string before = RowsByDbfread(world.programDir());
        // Needed for the case that leaves through Search. It asks for Bob, who is in the table, so
        // a position still at "1 of 2" means that the refusal held the editor and not that nothing
        // was found.
        world.pickers[104] = [](DialogWindow& d) {
            d.panel().typeText(1022, "Bob");
            d.panel().click(platform::IdOk);
        };
        world.RunEditor(0, [&](Editor& e) {
            e.Click(c.kind);
            e.Type(MonthBox, c.month);
            e.Type(DayBox, c.day);
            e.Type(YearBox, c.year);
            e.Click(c.button);
            EXPECT_TRUE(e.panel.window()->isVisible());
            EXPECT_EQ(e.Position(), "1 of 2");
            EXPECT_EQ(e.Text(MonthBox) + "|" + e.Text(DayBox) + "|" + e.Text(YearBox),
                      std::string(c.month) + "|" + c.day + "|" + c.year);
            EXPECT_EQ(e.Focus(), c.box);
            EXPECT_EQ(RowsByDbfread(world.programDir()), before);
            // Put right, the event is saved.
            e.Type(MonthBox, "2");
            // 29 February passes for each kind in the table, with or without a year. For the
            // appointment it has already passed in 1995, so its year becomes 1996, which has that
            // day.
            e.Type(DayBox, "29");
            // The year box holds a time for an appointment and must not keep the refused one. For
            // the other kinds it may be empty.
            e.Type(YearBox, c.kind == AppointmentButton ? "9:30" : "");
            e.Click(platform::IdOk);
        });
        // Exactly one message is expected, so the corrected event has to be saved without another.
        EXPECT_EQ(world.Messages(), std::string("Oh Knot! | exclamation | OK | ") + c.message + " -> OK\n");
        knot::EventRecord r;
        knot::ReadEvent(1, r, nullptr);
        // Month and day in one number: 2 * 100 + 29 = 229.
        EXPECT_EQ(r.MONTH * 100 + r.DAY, 229);
    }
}

// Works with real mouse and key events instead of typeText, because focus, selection and key
// handling are what is tested.
TEST(EventEditorKeys, ABoxHoldingZeroIsSelectedOnFocusAndCtrlEndInNotesStaysInTheText) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 0, 0), Row("Bob", 0, 3, 4), Row("Cid", 0, 5, 6)});
    // A failed ASSERT in here leaves only this lambda. RunEditor then finds the editor open and
    // cancels it, and the checks below still run.
    world.RunEditor(0, [&](Editor& e) {
        QWidget* window = e.panel.window();
        // Qt sends focus events only within the active window, so without this the boxes would not
        // notice that they got the focus.
        QApplication::setActiveWindow(window);
        auto* day = qobject_cast<QLineEdit*>(e.panel.control(DayBox));
        auto* year = qobject_cast<QLineEdit*>(e.panel.control(YearBox));
        ASSERT_NE(day, nullptr);
        ASSERT_NE(year, nullptr);
        // A click into the box, whose caret placing would otherwise undo the selection.
        QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(2, day->height() / 2));
        // Runs the event loop briefly, so that whatever the click queued is done before the
        // selection is read.
        QTest::qWait(20);
        EXPECT_EQ(day->selectedText().toStdString(), "0");
        // With the 0 selected, the key replaces it and gives "7"; with a bare caret the result
        // would be "07" or "70".
        QTest::keyClicks(day, "7");
        EXPECT_EQ(e.Text(DayBox), "7");
        QTest::keyClick(day, Qt::Key_Tab);  // on to the year box, which holds 0 too
        QTest::qWait(20);
        EXPECT_EQ(e.Focus(), YearBox);
        QTest::keyClicks(year, "1990");
        EXPECT_EQ(e.Text(YearBox), "1990");

        auto* notes = qobject_cast<QPlainTextEdit*>(e.panel.control(NotesBox));
        ASSERT_NE(notes, nullptr);
        notes->setFocus();
        QTest::keyClicks(notes, "first line");
        QTest::keyClick(notes, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(notes->textCursor().position(), 0);
        EXPECT_EQ(e.Position(), "1 of 3");
        QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
        // The caret goes to the end of the ten characters typed. The position must stay "1 of 3",
        // since the same keys outside the notes go to the last event.
        EXPECT_EQ(notes->textCursor().position(), notes->toPlainText().size());
        EXPECT_EQ(e.Position(), "1 of 3");
        // Elsewhere Ctrl+End is still the last event.
        e.Type(MonthBox, "1");
        // The OK button stands for any place outside the notes box. Ctrl+End moves to "3 of 3"
        // from there and, like the browse buttons, saves the event being left, which is how Ann's
        // date and note reach the table.
        e.panel.control(platform::IdOk)->setFocus();
        QTest::keyClick(e.panel.control(platform::IdOk), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(e.Position(), "3 of 3");
        e.Click(platform::IdOk);
    });
    EXPECT_EQ(RowsByDbfread(world.programDir()),
              "Ann|Event|0 7 1 0 0 1990|first line\nBob|Event|0 3 4 0 0 0|\nCid|Event|0 5 6 0 0 0|\n");
}

TEST(EventEditorPickers, ChooseAgeAndDayFillTheirBoxes) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Wes", 4, 1, 0)});
    // Set after the world is built, because its constructor receives the 1995 time. The age
    // calculation below needs 1996: 1996 - 40 = 1956.
    platform::SetClockForTesting(platform::LocalTime{1996, 5, 8, 9, 41, 0});
    std::string listed;
    world.pickers[105] = [&listed](DialogWindow& d) {
        platform::ControlPanel& p = d.panel();
        listed = std::to_string(p.itemCount(1000)) + " " + p.itemText(1000, 0) + ".." +
                 p.itemText(1000, p.itemCount(1000) - 1);
        // The same picker function serves both lists and tells them apart by length: the event
        // texts have 29 lines, the weekdays 7. Items count from 0, so index 2 of the weekdays is
        // "3. Tuesday", which is stored as day 2.
        p.chooseItem(1000, p.itemCount(1000) > 7 ? 3 : 2);  // Birthday, 3. Tuesday
        p.click(platform::IdOk);
    };
    world.pickers[107] = [](DialogWindow& d) {
        d.panel().typeText(1022, "40");
        d.panel().click(platform::IdOk);
    };
    world.RunEditor(0, [&](Editor& e) {
        e.Click(ChooseButton);
        EXPECT_EQ(listed, "29 Allowance..Wedding Anniversary");
        EXPECT_EQ(e.Text(EventBox), "Birthday");
        // Each picker also moves the focus on: to the first address box after an event text, and
        // to the name box after an age.
        EXPECT_EQ(e.Focus(), Address1Box);
        e.Click(AgeButton);
        EXPECT_EQ(e.Text(YearBox), "1956");
        EXPECT_EQ(e.Focus(), NameBox);
        e.Click(NextButton);
        e.Click(AgeButton);  // "&Day?" on a weekly event
        EXPECT_EQ(listed, "7 1. Sunday..7. Saturday");
        // The number in front of the weekday belongs to the list only; the box gets the bare name,
        // the form a stored weekly event shows too.
        EXPECT_EQ(e.Text(YearBox), "Tuesday");
        EXPECT_TRUE(e.dialog.WeekdayPicking());
        e.Click(platform::IdOk);
    });
    EXPECT_EQ(RowsByDbfread(world.programDir()), "Ann|Birthday|0 14 7 0 0 1956|\nWes|Event|4 2 0 0 0 0|\n");
}

// The Year Finder answers for the occurrence of the month and day in the boxes: 40 years
// celebrated on 8 May 1996 on a day still to come this year began in 1956, on a day already
// past (whose next occurrence is in 1997) in 1957.
TEST(EventEditorPickers, AgeCountsToTheOccurrenceOfTheBoxesMonthAndDay) {
    // 29 February counts as passed and gives 1957 although 1997 has no such day. A month or day
    // that makes no date has no next occurrence, so the result is simply 1996 - 40.
    struct Case {
        const char* name;
        const char* month;
        const char* day;
        const char* year;
    } cases[] = {
        {"14 July, still to come", "7", "14", "1956"},
        {"8 May, today", "5", "8", "1956"},
        {"7 May, passed yesterday", "5", "7", "1957"},
        {"5 January, passed", "1", "5", "1957"},
        {"31 December", "12", "31", "1956"},
        {"29 February, passed", "2", "29", "1957"},
        {"no month: the current year", "", "5", "1956"},
        {"month 13: the current year", "13", "5", "1956"},
        {"day 0: the current year", "1", "0", "1956"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        world.AddEvents({Row("Ann", 0, 14, 7)});
        platform::SetClockForTesting(platform::LocalTime{1996, 5, 8, 9, 41, 0});
        world.pickers[107] = [](DialogWindow& d) {
            d.panel().typeText(1022, "40");
            d.panel().click(platform::IdOk);
        };
        world.RunEditor(0, [&](Editor& e) {
            e.Type(MonthBox, c.month);
            e.Type(DayBox, c.day);
            e.Click(AgeButton);
            EXPECT_EQ(e.Text(YearBox), c.year);
            e.panel.notify(platform::IdCancel, platform::Notify::Command);  // Escape: nothing written
        });
    }
}

// Calls the matching function directly, without an editor. Every criterion given must fit; an
// empty text and a 0 ask for nothing.
TEST(EventEditorSearch, EventMatchesByTextMonthAndDay) {
    knot::EventRecord r = Row("Ann Smith", 0, 14, 7);
    // The second address line is filled so that a match can come from a field other than name and
    // event.
    knot::SetField(r.ADDRESS2, knot::AddressWidth, "Elm Street");
    struct Case {
        const char* name;
        knot::SearchCriteria criteria;
        const char* notes;
        bool matches;
    };
    const Case cases[] = {
        {"nothing asked matches all", {"", 0, 0}, "", true},
        {"small letters find capitals", {"smith", 0, 0}, "", true},
        {"in an address line", {"ELM st", 7, 0}, "", true},
        {"only in the notes", {"cake", 0, 0}, "Bring a CAKE", true},
        {"the month must fit", {"ann", 8, 0}, "", false},
        {"the day must fit", {"", 7, 15}, "", false},
        {"month and day", {"", 7, 14}, "", true},
        {"letters beyond a to z compare exactly", {"\xc3\xa9t\xc3\xa9", 0, 0}, "\xc3\x89T\xc3\x89", false},
        {"a text found nowhere", {"Bob", 0, 0}, "Bring a cake", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is the same in each case. Notes are passed separately, since they are not
        // part of the record.
        EXPECT_EQ(knot::EventMatches(r, c.notes, c.criteria), c.matches);
    }
}

// Runs one chain of searches in a single editor, so each step depends on the criteria and the
// found event that the step before left behind. Steps cannot be reordered or removed alone.
TEST(EventEditorSearch, SearchAndNextWrapContinueAndTellWhatIsMissing) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4), Row("Cid", 0, 14, 7), Row("Dee", 0, 1, 1)});
    // Bob's row gets notes that the search finds.
    {
        knot::EventRecord bob;
        knot::ReadEvent(2, bob, nullptr);
        const knot::NotesBuffer notes = "Bring the chocolate cake";
        // Stored before the editor opens; the search for CAKE can find Bob only through these
        // notes.
        ASSERT_EQ(knot::WriteEvent(2, bob, &notes), 1);
    }
    std::string criteria;
    // Installs the answer for the next Search For dialog. It notes what the boxes show before
    // typing over them, which is how a step sees the criteria the last search left. The texts are
    // captured by value because the function outlives this call, while criteria is shared by
    // reference.
    auto search = [&world, &criteria](const char* text, const char* month, const char* day) {
        world.pickers[104] = [=, &criteria](DialogWindow& d) {
            platform::ControlPanel& p = d.panel();
            criteria = p.text(1022) + "|" + p.text(1013) + "|" + p.text(1014);
            p.typeText(1022, text);
            p.typeText(1013, month);
            p.typeText(1014, day);
            p.click(platform::IdOk);
        };
    };
    world.RunEditor(0, [&](Editor& e) {
        struct Step {
            const char* name;
            int button;
            const char* text;
            const char* month;
            const char* day;
            const char* before;  // what the Search For dialog showed
            const char* shown;   // the name shown afterwards
        };
        // July 14 fits Ann and Cid, so repeating it goes from Ann to Cid, while changing the day
        // starts again at Ann. A day of 0 means any day and is shown as an empty box next time,
        // hence "|7|". The text "  CAKE " comes back trimmed, as "CAKE||".
        const Step steps[] = {
            {"the first search shows empty boxes; July 14 finds Ann", SearchButton, "", "7", "14", "||", "Ann"},
            {"Next goes on to Cid", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Cid"},
            {"and wraps to Ann", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Ann"},
            {"unchanged criteria continue after the last found", SearchButton, "", "7", "14", "|7|14", "Cid"},
            {"a changed day restarts at the first", SearchButton, "", "7", "0", "|7|14", "Ann"},
            {"notes are searched, in any case, trimmed", SearchButton, "  CAKE ", "", "", "|7|", "Bob"},
            {"nothing asked restarts and steps through all", SearchButton, "", "", "", "CAKE||", "Ann"},
            {"", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Bob"},
            {"", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Cid"},
            {"", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Dee"},
            {"", SearchNextButton, nullptr, nullptr, nullptr, nullptr, "Ann"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // Only the Search button opens the dialog. Next reuses the stored criteria, so its
            // steps carry null texts, which must not reach typeText.
            if (s.button == SearchButton) search(s.text, s.month, s.day);
            e.Click(s.button);
            if (s.before) {
                EXPECT_EQ(criteria, s.before);
            }
            EXPECT_EQ(e.Text(NameBox), s.shown);
        }
        // No box may have come up so far, which shows that wrapping round to the first match is
        // silent.
        EXPECT_TRUE(platform::ShownMessages().empty());
        // Browsing elsewhere does not move the search: Next continues after Ann.
        e.Click(LastButton);
        search("zebra", "2", "");
        e.Click(SearchButton);
        // The failed search leaves the editor on the event it was showing, Dee, and not on the
        // last one found.
        EXPECT_EQ(e.Text(NameBox), "Dee");
        EXPECT_EQ(e.Position(), "4 of 4");
        // A value below 1 means that no event is found; record numbers start at 1.
        EXPECT_LT(knot::LastFoundEvent(), 1);
        e.Click(platform::IdOk);
    });
    EXPECT_EQ(world.Messages(), "Search... | exclamation | OK | Can't find:\r\n\"zebra\"\r\nMonth:\t2\r\nDay:\t0 -> OK\n");
    ASSERT_FALSE(platform::Beeps().empty());
    EXPECT_EQ(platform::BeepName(platform::Beeps().back()), "question");
    // The criteria outlive the editor.
    EXPECT_EQ(knot::EditorSearchCriteria(), (knot::SearchCriteria{"zebra", 2, 0}));
}

// Four attempts to store fail, but only two messages are expected: one for the save and one for
// the append. Each failure has to leave the editor on the same event with its text.
TEST(EventEditorFailures, AReadOnlyTableLosesNothingAndSaysSoOnce) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
    // Taken before the table is made read-only, because RowsByDbfread has to write its script into
    // the program directory.
    const std::string before = RowsByDbfread(world.programDir());
    UnwritableTable readOnly(world.programDir());
    if (!readOnly.Works()) GTEST_SKIP() << "the table stays writable for this user";
    world.RunEditor(0, [&](Editor& e) {
        e.Click(NextButton);  // nothing changed: the editor moves on
        EXPECT_EQ(e.Text(NameBox), "Bob");
        e.Type(NameBox, "Robert");
        e.Click(PreviousButton);  // a change that cannot be stored stays in the form
        EXPECT_EQ(e.Text(NameBox), "Robert");
        EXPECT_EQ(e.Position(), "2 of 2");
        // The form still holds "Robert", so New fails at saving it and never gets to the append.
        // The same failure was told at the step before and is not told again.
        e.Click(NewButton);
        EXPECT_EQ(e.Position(), "2 of 2");
        // Typing the stored name back leaves nothing to save, so the next New gets as far as the
        // append and that failure is the one told.
        e.Type(NameBox, "Bob");
        e.Click(NewButton);  // a failed append is told and never taken as a position
        EXPECT_EQ(e.Position(), "2 of 2");
        EXPECT_EQ(e.Text(NameBox), "Bob");
        e.Type(NameBox, "Robert");
        e.Click(platform::IdOk);  // OK keeps the dialog open rather than lose the change
        EXPECT_TRUE(e.panel.window()->isVisible());
        world.answer = platform::IdNo;
        e.panel.notify(platform::IdCancel, platform::Notify::Command);
    });
    readOnly.Restore();
    EXPECT_EQ(world.Messages(),
              "Oh Knot! | stop | OK | This event could not be saved: the events list cannot be written (it is "
              "read-only).  The events list is as it was; what you typed stays in the editor. -> OK\n"
              "Oh Knot! | stop | OK | No new event could be added: the events list cannot be written (it is "
              "read-only).  The events list is as it was. -> OK\n"
              "Save Event! | question | Yes/No/Cancel | This event has changes that are not saved.  Do you want to "
              "save them? -> No\n");
    EXPECT_EQ(RowsByDbfread(world.programDir()), before);
}

// Here the row can be stored but its notes cannot. The new name reaches the table, the old note
// stays linked to the row, and the editor stays while the typed note differs from the stored one.
TEST(EventEditorFailures, NotesThatCannotBeStoredKeepTheOldNotesOnDiskAndTheNewOnesShown) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
    {
        knot::EventRecord ann;
        knot::ReadEvent(1, ann, nullptr);
        const knot::NotesBuffer notes = "Old note";
        ASSERT_EQ(knot::WriteEvent(1, ann, &notes), 1);
    }
    UnwritableTable notesReadOnly(world.programDir(), true);
    if (!notesReadOnly.Works()) GTEST_SKIP() << "the memo file stays writable for this user";
    world.RunEditor(0, [&](Editor& e) {
        e.Type(NameBox, "Annie");
        e.Type(NotesBox, "New note");
        e.Click(NextButton);  // the row is written, its new notes are not: the editor stays
        EXPECT_EQ(e.Text(NotesBox), "New note");
        EXPECT_EQ(e.Position(), "1 of 2");
        // Typing the stored text back removes the only unsaved difference, since the name was
        // already written by the first Next.
        e.Type(NotesBox, "Old note");
        e.Click(NextButton);  // the notes as stored: nothing to lose, on to Bob
        EXPECT_EQ(e.Text(NameBox), "Bob");
        e.panel.notify(platform::IdCancel, platform::Notify::Command);
    });
    notesReadOnly.Restore();
    EXPECT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(RowsByDbfread(world.programDir()), "Annie|Event|0 14 7 0 0 0|Old note\nBob|Event|0 3 4 0 0 0|\n");
}

// Moves both files away while the editor is open and brings them back later. The typed name has to
// survive the failed save and be stored by the next one, without opening the editor again.
TEST(EventEditorFailures, ATableThatWentAwayIsAFailedSaveThatKeepsTheTypedEvent) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
    world.RunEditor(0, [&](Editor& e) {
        for (const char* extension : {"KNOTAN.DBF", "KNOTAN.DBT"})
            ASSERT_EQ(std::rename((world.programDir() + extension).c_str(), (world.programDir() + "x" + extension).c_str()), 0);
        e.Type(NameBox, "Annie");
        e.Click(NextButton);
        EXPECT_EQ(e.Text(NameBox), "Annie");
        EXPECT_EQ(e.Position(), "1 of 2");
        for (const char* extension : {"KNOTAN.DBF", "KNOTAN.DBT"})
            ASSERT_EQ(std::rename((world.programDir() + "x" + extension).c_str(), (world.programDir() + extension).c_str()), 0);
        // The earlier failure must not stick: the same click now saves "Annie" and moves on, and
        // the message count below stays at one.
        e.Click(NextButton);  // the table is back: saved, and on to Bob
        EXPECT_EQ(e.Text(NameBox), "Bob");
        e.Click(platform::IdOk);
    });
    EXPECT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(RowsByDbfread(world.programDir()), "Annie|Event|0 14 7 0 0 0|\nBob|Event|0 3 4 0 0 0|\n");
}

// OK first saves the event and then packs the notes. With only the memo file read-only, the first
// step succeeds and the second fails, so the editor stays open with nothing unsaved.
TEST(EventEditorFailures, ANotesPackThatFailsIsToldAndTheEditorStaysOpen) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7)});
    {
        knot::EventRecord ann;
        knot::ReadEvent(1, ann, nullptr);
        const knot::NotesBuffer notes = "A note";
        ASSERT_EQ(knot::WriteEvent(1, ann, &notes), 1);
    }
    UnwritableTable notesReadOnly(world.programDir(), true);
    if (!notesReadOnly.Works()) GTEST_SKIP() << "the memo file stays writable for this user";
    const int result = world.RunEditor(0, [&](Editor& e) {
        e.Type(NameBox, "Annie");
        e.Click(platform::IdOk);  // the row is saved, its notes cannot be packed
        EXPECT_TRUE(e.panel.window()->isVisible());
        // Yes instead of No makes no difference unless a question comes up, and a question would
        // show in the message log, where only the packing message is expected.
        world.answer = platform::IdYes;  // no question comes: the event is saved
        e.panel.notify(platform::IdCancel, platform::Notify::Command);
        EXPECT_FALSE(e.panel.window()->isVisible());
    });
    notesReadOnly.Restore();
    // The editor was left through Escape, so the result is IdCancel although the changed name is
    // in the table.
    EXPECT_EQ(result, platform::IdCancel);
    EXPECT_EQ(world.Messages(),
              "Oh Knot! | stop | OK | The notes of the events list could not be compacted (it is read-only).  Every "
              "event is saved with its notes; the editor stays open, and Escape closes it. -> OK\n");
    EXPECT_EQ(RowsByDbfread(world.programDir()), "Annie|Event|0 14 7 0 0 0|A note\n");
}

// Compares both files byte for byte instead of row by row, so that a change in a header or in
// leftover blocks is seen as well.
TEST(EventEditorFailures, AFileSizeLimitLikeAFullDiskIsToldWithItsCauseAndLeavesTheFilesAsTheyWere) {
    EditorWorld world;
    world.AddEvents({Row("Ann", 0, 14, 7), Row("Bob", 0, 3, 4)});
    const std::string dbf = testsupport::ReadFile(world.programDir() + "KNOTAN.DBF");
    const std::string dbt = testsupport::ReadFile(world.programDir() + "KNOTAN.DBT");
    world.RunEditor(0, [&](Editor& e) {
        // Set to the present size of the memo file, so a note that needs a new block cannot be
        // added. The limit is local to this lambda and spans both the failing save and the Escape.
        storagetest::FileSizeLimit limit(dbt.size());  // no room for a new note
        e.Type(NotesBox, "A note that needs a new block");
        e.Click(NextButton);
        EXPECT_EQ(e.Position(), "1 of 2");  // the editor stays on what it could not store
        EXPECT_EQ(e.Text(NotesBox), "A note that needs a new block");
        // Set only now: the message about the failed save has a single OK button, while the
        // question at Escape needs a No to close without storing.
        world.answer = platform::IdNo;
        e.panel.notify(platform::IdCancel, platform::Notify::Command);
    });
    EXPECT_EQ(world.Messages(),
              "Oh Knot! | stop | OK | This event could not be saved: the events list cannot be written (it has "
              "reached the largest file size allowed here).  The events list is as it was; what you typed stays in "
              "the editor. -> OK\n"
              "Save Event! | question | Yes/No/Cancel | This event has changes that are not saved.  Do you want to "
              "save them? -> No\n");
    EXPECT_EQ(testsupport::ReadFile(world.programDir() + "KNOTAN.DBF"), dbf);
    EXPECT_EQ(testsupport::ReadFile(world.programDir() + "KNOTAN.DBT"), dbt);
}

}  // namespace
