// Tests of the main view's behaviour: header line, initial update messages, commands, end of run.
#include "MainViewTestSupport.h"

#include "core/Dates.h"
#include "platform/windowing/DialogWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// The form of an entry in the message log: caption, icon, buttons and text, then the answer given
// after the arrow.
constexpr const char* NewFileMessage =
    "Oh Knot! | stop | OK | Can't Find Annual Events Data!  Making new data file... -> OK\n";
constexpr const char* NoQuotesMessage = "Oh Knot! | stop | OK | Can't find quotes data base! -> OK\n";

std::string Header(MainViewWorld& world) { return world.panel().text(knot::HeaderLineControl); }
std::string Quotation(MainViewWorld& world) { return world.panel().text(knot::QuotationControl); }

TEST(MainViewHeader, ShowsTodayAnotherDayAndTheDayAfterMidnight) {
    struct Case {
        const char* name;
        // Runs after the start and before the header is read, so the header shows what the action
        // leaves behind.
        std::function<void(MainViewWorld&)> act;
        const char* header;
    };
    const Case cases[] = {
        {"today", [](MainViewWorld&) {}, "Monday, 05/08/1995  09:41am"},
        {"another day, after its build",
         [](MainViewWorld& w) {
             // Month first, then day, the reverse of MakeEvent, whose 8, 5 below is 8 May.
             knot::SetViewedDay(12, 25);
             w.view().BuildComingList();
         },
         "Today is 05/08/1995 09:41am  Now Viewing: Monday, 12/25/1995"},
        {"the clock moves on: refreshed by command 202",
         [](MainViewWorld& w) {
             platform::SetClockForTesting(platform::LocalTime{1995, 5, 8, 13, 5, 0});
             w.Command(202);
         },
         "Monday, 05/08/1995  01:05pm"},
        {"after midnight, before a rebuild",
         [](MainViewWorld& w) {
             // The clock passes midnight while the viewed day stays 8 May, so the two no longer
             // agree and the header changes to its longer form. The hour after midnight is written
             // 00:01am, not 12:01am.
             platform::SetClockForTesting(platform::LocalTime{1995, 5, 9, 0, 1, 0});
             w.Command(202);
         },
         "Today is 05/09/1995 00:01am  Now Viewing: Monday, 05/08/1995"},
        {"the separator before the year stays the one cached by the view",
         [](MainViewWorld& w) {
             // Changed after the start, when the view has already taken the slash. Today's date
             // and the 12.25 use the new dot, and the slash before the viewed year remains.
             w.Ini("Datesep", ".");
             knot::SetViewedDay(12, 25);
             w.view().BuildComingList();
         },
         "Today is 05.08.1995 09:41am  Now Viewing: Monday, 12.25/1995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case keeps the clock, the viewed day and the date separator
        // of one case out of the next.
        MainViewWorld world;
        world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
        world.Start();
        c.act(world);
        EXPECT_EQ(Header(world), c.header);
    }
}

TEST(MainViewInitialUpdate, TellsOfANewEventsFileOnceAndOfMissingQuotesEveryTime) {
    // Neither events nor quotations are added, so both tables are missing at the start.
    MainViewWorld world;
    world.Start();
    ASSERT_TRUE(world.started());
    EXPECT_EQ(world.Messages(), std::string(NewFileMessage) + NoQuotesMessage);
    EXPECT_EQ(platform::Beeps().size(), 2u);
    for (platform::BeepKind beep : platform::Beeps()) EXPECT_EQ(platform::BeepName(beep), "exclamation");
    EXPECT_TRUE(testsupport::Exists(world.programDir() + "KNOTAN.DBF"));
    EXPECT_FALSE(knot::QuotesOn());
    EXPECT_EQ(Quotation(world), "");

    // Another initial update of the same run (a new document) with the table gone again: the
    // table is made again without a word, the quotes are missed again.
    platform::ClearMessageLog();
    // Both files of the table go, so that the next initial update again finds no events list and
    // has to make one.
    std::remove((world.programDir() + "KNOTAN.DBF").c_str());
    std::remove((world.programDir() + "KNOTAN.DBT").c_str());
    world.Command(57600);
    // The run has already told of its new events list, so the quotations message stands alone this
    // time.
    EXPECT_EQ(world.Messages(), NoQuotesMessage);
    EXPECT_TRUE(testsupport::Exists(world.programDir() + "KNOTAN.DBF"));
}

// An events list whose name is taken by something else (a directory stands where its file would
// go) is not announced as a new one, nor made: the window says what is there and leaves it, and
// the list is empty.
TEST(MainViewInitialUpdate, SaysSoWhenTheEventsFileCannotBeMade) {
    MainViewWorld world;
    world.Ini("LastDataAn", "BROKEN");
    // With a directory under this name, the table can be neither opened nor created as a file.
    std::filesystem::create_directory(world.programDir() + "BROKEN.DBF");
    world.Start();
    ASSERT_TRUE(world.started());
    EXPECT_EQ(world.Messages(),
              "Oh Knot! | stop | OK | BROKEN.DBF is not a regular file but a directory; it is left as it is. -> OK\n" +
                  std::string(NoQuotesMessage));
    EXPECT_TRUE(std::filesystem::is_directory(world.programDir() + "BROKEN.DBF"));
    // The window gave a different message from the one for a new list, and the flag stays false.
    EXPECT_FALSE(world.view().MissingListReported());
}

TEST(MainViewInitialUpdate, ShowsTheQuotationOfTheRun) {
    struct Case {
        const char* name;
        const char* quoteOn;
        // Null leaves the setting out of the ini file altogether, which is not the same as 0:
        // without it the first quotation is shown, with 0 none.
        const char* qtNum;
        const char* shown;
    };
    const Case cases[] = {
        {"second quotation", "ON", "2", "Haste makes waste."},
        {"first by default", "ON", nullptr, "A stitch in time saves nine."},
        {"number past the table", "ON", "9", ""},
        {"number 0", "ON", "0", ""},
        {"quotations off", "OFF", "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        world.Ini("QuoteOn", c.quoteOn);
        if (c.qtNum) world.Ini("qtNum", c.qtNum);
        // An empty table still counts as an events list, so no message about a new file disturbs
        // the check for an empty log.
        world.AddEvents({});
        // The second quotation has leading blanks and a line end; the expected text shows that
        // both are cut off before display.
        world.AddQuotes({"A stitch in time saves nine.", "  Haste makes waste.\r\n", "Well begun is half done."});
        world.Start();
        EXPECT_EQ(world.Messages(), "");
        EXPECT_EQ(Quotation(world), c.shown);
        // The switch's commands: 201 clears, 200 shows the quotation of the run.
        world.Command(201);
        EXPECT_EQ(Quotation(world), "");
        // With quotations switched off in the ini file, the test does not go on to ask for the
        // quotation by command.
        if (std::string(c.quoteOn) == "ON") {
            world.Command(200);
            EXPECT_EQ(Quotation(world), c.shown);
        }
    }
}

TEST(MainViewEndOfRun, TheFirstRunShowsTheFirstQuotationAndTheSecondRunTheSecond) {
    // The number travels between the runs through qtNum. It is missing at first, so quotation 1 is
    // shown; the first Close stores 2, the second run shows that one, and its Close wraps to 1
    // because the table has two.
    MainViewWorld world;
    world.AddEvents({});
    world.AddQuotes({"A stitch in time saves nine.", "Haste makes waste."});
    world.Start();
    EXPECT_EQ(Quotation(world), "A stitch in time saves nine.");
    world.Close();
    world.Start();
    EXPECT_EQ(Quotation(world), "Haste makes waste.");
    world.Close();
    EXPECT_EQ(world.Ini("qtNum"), "1");
}

TEST(MainViewEndOfRun, WritesTheNextQuotationAndTheDateOfThisRun) {
    struct Case {
        const char* name;
        const char* qtNum;
        bool quotesTable;
        // With three quotations, 1 becomes 2, while the last number 3 and the 7 past the end both
        // become 1. Without a table the result is 1 whatever was stored.
        const char* nextQtNum;
    };
    const Case cases[] = {
        {"moves on by one", "1", true, "2"},
        {"wraps after the last", "3", true, "1"},
        {"a number past the table starts again", "7", true, "1"},
        {"number 0 starts again", "0", true, "1"},
        {"no quotations table", "2", false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A date unlike that of the other tests, so the stored values can come from nothing but
        // the clock. Its day and month have one digit and are written without leading zeros.
        MainViewWorld world(platform::LocalTime{2031, 1, 4, 22, 30, 0});
        world.Ini("qtNum", c.qtNum);
        world.AddEvents({});
        if (c.quotesTable) world.AddQuotes({"One.", "Two.", "Three."});
        world.Start();
        // Starting does not write the date of the last run; that happens at Close. The start reads
        // the earlier date to find the appointments missed since then.
        EXPECT_EQ(world.Ini("LstMo"), "<none>");
        world.Close();
        EXPECT_EQ(world.Ini("qtNum"), c.nextQtNum);
        EXPECT_EQ(world.Ini("LstMo") + "/" + world.Ini("LstDa") + "/" + world.Ini("LstYe"), "1/4/2031");
    }
}

// Puts a selection into one comparable text: row 2 on 15 May is "2 5/15", and an empty selection
// is "-1 0/0".
std::string Describe(const knot::SelectedEventLine& s) {
    return std::to_string(s.code) + " " + std::to_string(s.month) + "/" + std::to_string(s.day) +
           (s.fromHoliday ? " holiday" : "");
}

TEST(MainViewShowEvent, HandsTheEventLineToTheDetailAndIgnoresHeadings) {
    // Lines: 0 TODAY, 1 birthday (row 0), 2 Weekly on Monday (row 2, dated today), 3 blank,
    // 4 Coming..., 5 Weekly on 15 May (row 2), 6 car wash (row 1), 7 Weekly 22 May, ...
    struct Case {
        const char* name;
        int line;            // -1: no line selected
        bool doubleClick;    // else Show Event (32776) on the chosen line
        const char* selected;
    };
    const Case cases[] = {
        {"today's annual event", 1, false, "0 0/0"},
        {"today's weekly event carries its date", 2, true, "2 5/8"},
        {"a coming weekly event carries its date", 5, false, "2 5/15"},
        {"a coming annual event", 6, true, "1 0/0"},
        {"today heading", 0, true, "-1 0/0"},
        {"blank line", 3, false, "-1 0/0"},
        {"coming heading", 4, false, "-1 0/0"},
        {"nothing selected", -1, false, "-1 0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        // The order fixes the row numbers 0, 1 and 2 used in the cases. The weekly event's 1 is a
        // weekday, Monday, which is today.
        world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                         MakeEvent("", "Car wash", knot::Annual, 16, 5),
                         MakeEvent("", "Choir", knot::Weekly, 1, 0)});
        world.Start();
        // Emptied first, so that a selection left from another case cannot pass for the result of
        // this one.
        knot::SetSelectedLine({});
        // The event detail opens for an event line; OK closes it.
        int detailsShown = 0;
        platform::ScopedModalDialogHook hook([&detailsShown](platform::DialogWindow& dialog) {
            if (dialog.templateId() == 117) ++detailsShown;
            dialog.panel().click(1);
        });
        if (c.line < 0)
            world.panel().setCurrentIndex(knot::EventListControl, -1);
        if (c.line >= 0 && c.doubleClick) {
            world.panel().doubleClickItem(knot::EventListControl, c.line);
            // Lets work that the double click may have left in the event queue finish before the
            // selection and the dialog count are checked.
            apptest::ProcessEvents();
        } else {
            if (c.line >= 0) world.panel().chooseItem(knot::EventListControl, c.line);
            // The command counts as handled even on a heading or with nothing selected; it then
            // opens no detail.
            EXPECT_TRUE(world.Command(32776));
        }
        EXPECT_EQ(Describe(knot::SelectedLine()), c.selected);
        // Every line of this list falls in the current year, and the line says so.
        EXPECT_EQ(knot::SelectedLine().year, knot::SelectedLine().code >= 0 ? knot::CurrentYear() : 0);
        EXPECT_EQ(detailsShown, std::string(c.selected) == "-1 0/0" ? 0 : 1);
    }
}

TEST(MainViewEditEvents, StartsOnTheSelectedEventOfTheCurrentTable) {
    MainViewWorld world;
    // AppendEvent is given no table, so the holiday has to be written while HOLIDAY is the current
    // one, before AddEvents brings in the events of the list itself.
    ASSERT_TRUE(knot::CreateEventsTable("HOLIDAY"));
    knot::EventRecord holiday = MakeEvent("", "Mother's Day", knot::Annual, 8, 5);
    ASSERT_EQ(knot::WriteEvent(knot::AppendEvent().number, holiday, nullptr), 1);
    // Row index 1 is coming, 3000 falls today; the rest are outside the window.
    std::vector<knot::EventRecord> events(3001, MakeEvent("", "Dinner", knot::Annual, 1, 11));
    // The table has 3001 rows, numbered 0 to 3000. All but rows 1 and 3000 are dinners on 1
    // November, too far off to be listed, so the line number and the row number differ clearly.
    events[1] = MakeEvent("", "Car wash", knot::Annual, 10, 5);
    events[3000] = MakeEvent("Ann", "Birthday", knot::Annual, 8, 5, 1990);
    world.AddEvents(events);
    world.Start();
    // 0 TODAY, 1 Ann (row index 3000), 2 Mother's Day (holiday), 3 blank, 4 Coming..., 5 car wash.
    struct Case {
        const char* name;
        int line;  // -1: no line selected
        // The row the editor starts on. Lines that are no event of the current table give 0, the
        // holiday line among them, because its row belongs to another table.
        int start;
    };
    const Case cases[] = {
        {"event with row index 3000", 1, 3000},
        {"holiday line", 2, 0},
        {"coming event", 5, 1},
        {"today heading", 0, 0},
        {"blank line", 3, 0},
        {"coming heading", 4, 0},
        {"nothing selected", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.line < 0)
            world.panel().setCurrentIndex(knot::EventListControl, -1);
        else
            world.panel().chooseItem(knot::EventListControl, c.line);
        EXPECT_EQ(world.view().EditorStart(), c.start);
    }
}

// A reminder's Open Knot: the row's first line is selected, a holiday row of the same index is
// not taken for it, and a row the list does not show leaves the selection as it was.
TEST(MainViewSelectEventRow, SelectsTheRowsLineOfTheEventsTable) {
    MainViewWorld world;
    // Made and filled before AddEvents, while it is the table AppendEvent writes to. Its one event
    // becomes row 0, the index the third case asks for.
    ASSERT_TRUE(knot::CreateEventsTable("HOLIDAY"));
    knot::EventRecord holiday = MakeEvent("", "Mother's Day", knot::Annual, 8, 5);
    ASSERT_EQ(knot::WriteEvent(knot::AppendEvent().number, holiday, nullptr), 1);
    std::vector<knot::EventRecord> events(3001, MakeEvent("", "Dinner", knot::Annual, 1, 11));
    events[1] = MakeEvent("", "Car wash", knot::Annual, 10, 5);
    events[3000] = MakeEvent("Ann", "Birthday", knot::Annual, 8, 5, 1990);
    world.AddEvents(events);
    world.Start();
    // 0 TODAY, 1 Ann (row index 3000), 2 Mother's Day (holiday row 0), 3 blank, 4 Coming..., 5 car wash.
    struct Case {
        int code;
        bool found;
        int selected;
    };
    const Case cases[] = {{1, true, 5}, {3000, true, 1}, {0, false, 1}, {3001, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(world.view().SelectEventRow(c.code), c.found);
        EXPECT_EQ(world.panel().currentIndex(knot::EventListControl), c.selected);
    }
}

TEST(MainViewEditEvents, BringsTheListBackToToday) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
    world.Start();
    // Moves the view to 1 June, a day without events.
    knot::SetViewedDay(6, 1);
    world.view().BuildComingList();
    // Makes sure the list has really left today; otherwise the checks after the editor would pass
    // without any rebuild.
    ASSERT_EQ(world.view().Lines()[0].code, knot::NothingTodayHeading);
    platform::ClearSoundLog();
    // The editor opens on today and is cancelled: the list is rebuilt for today all the same.
    bool viewedTodayInEditor = false;
    // The viewed day is noted while the editor is open, which shows that the return to today comes
    // before the editor and not just after it.
    platform::ScopedModalDialogHook cancel([&viewedTodayInEditor](platform::DialogWindow& d) {
        viewedTodayInEditor = knot::ViewedDayIsToday();
        d.panel().notify(platform::IdCancel, platform::Notify::Command);
    });
    EXPECT_TRUE(world.Command(32774));
    EXPECT_EQ(platform::ModalDialogsShown().back(), 103);
    EXPECT_TRUE(viewedTodayInEditor);
    EXPECT_TRUE(knot::ViewedDayIsToday());
    EXPECT_EQ(world.view().Lines()[0].code, knot::TodayHeading);
    EXPECT_EQ(Header(world), "Monday, 05/08/1995  09:41am");
    // Cancelling leads to exactly one day sound, and it is the one for a day with an event, since
    // John's birthday is today.
    ASSERT_EQ(platform::RequestedSounds().size(), 1u);
    EXPECT_NE(platform::RequestedSounds()[0].find("KNOTDO.WAV"), std::string::npos);
}

TEST(MainViewStartupActions, PlaysTheDaySoundAndOffersMissedAppointmentsOnce) {
    MainViewWorld world;
    // The last run was on 5 May; an appointment of 7 May was missed since.
    world.Ini("LstMo", "5");
    world.Ini("LstDa", "5");
    world.Ini("LstYe", "1995");
    knot::EventRecord dentist = MakeEvent("", "Dentist", knot::Appointment, 7, 5, 1995);
    // The 14 stands for the hour: the offered line shows it as 02:00pm.
    dentist.MINUTES = 14;
    world.AddEvents({dentist});
    world.Start();
    // The start collects the missed appointment but does not offer it yet; the command below does
    // that.
    ASSERT_EQ(knot::MissedAppointments().size(), 1u);
    EXPECT_FALSE(knot::MissedOffered());
    platform::ClearSoundLog();
    std::vector<std::string> offered;
    {
        platform::ScopedModalDialogHook hook([&offered](platform::DialogWindow& dialog) {
            // The template number and the first list line are noted before the click closes the
            // dialog, since the panel goes with it.
            offered.push_back(std::to_string(dialog.templateId()) + " " + dialog.panel().itemText(1000, 0));
            dialog.panel().click(2);
        });
        EXPECT_TRUE(world.Command(32791));
        // The second call finds the offer already made. It opens no dialog but plays the day sound
        // again, which is why two sounds are expected below.
        EXPECT_TRUE(world.Command(32791));
    }
    EXPECT_EQ(offered, std::vector<std::string>{"109 05/07 02:00pm  Dentist"}) << "offered once";
    EXPECT_TRUE(knot::MissedOffered());
    EXPECT_TRUE(knot::MissedAppointments().empty());
    ASSERT_EQ(platform::RequestedSounds().size(), 2u);
    EXPECT_NE(platform::RequestedSounds()[0].find("NOKNOT.WAV"), std::string::npos);
    // A later build of the run collects no more.
    world.view().BuildComingList();
    EXPECT_TRUE(knot::MissedAppointments().empty());
}

TEST(MainViewBuild, TakesTheSoundSwitchFromEachBuild) {
    MainViewWorld world;
    world.Start();
    EXPECT_TRUE(knot::SoundEnabled());
    world.Ini("SoundOn", "0");  // changed behind the program's back
    // The changed ini value is picked up by this build.
    world.view().BuildComingList();
    EXPECT_FALSE(knot::SoundEnabled());
    // Cleared after the builds, so the following check concerns the command alone.
    platform::ClearSoundLog();
    EXPECT_TRUE(world.Command(32791));
    EXPECT_TRUE(platform::RequestedSounds().empty());
    world.Ini("SoundOn", "1");
    world.view().BuildComingList();
    EXPECT_TRUE(knot::SoundEnabled());
}

TEST(MainViewBuild, TellsWhenOccurrencesDoNotFitAndShowsTheArchiveLine) {
    {
        SCOPED_TRACE("998 events in the window");
        MainViewWorld world;
        // One event more than the 997 the list can take, all of them on 10 May and so within the
        // 21 days.
        std::vector<knot::EventRecord> events(998, MakeEvent("", "Party", knot::Annual, 10, 5));
        world.AddEvents(events);
        world.Start();
        // The overflow is told before the missing quotations, so the order of the two messages is
        // part of the check.
        EXPECT_EQ(world.Messages(),
                  "Oh Knot! | stop | OK | Knot! can only list 997 events at a time.  There are more "
                  "coming events in the upcoming 21 days than are shown right now.  -> OK\n"
                  "Oh Knot! | stop | OK | Can't find quotes data base! -> OK\n");
        // The lines stop at the list's full size even though an event is left over.
        EXPECT_EQ(world.view().LineCount(), knot::ComingListSize);
    }
    {
        SCOPED_TRACE("the archive as the current list");
        MainViewWorld world;
        world.Ini("LastDataAn", "KNOTARCH");
        world.Start();
        // The archive is not listed as coming events: a single line says what is being viewed, and
        // it is not selected.
        EXPECT_EQ(world.view().LineCount(), 1);
        EXPECT_EQ(world.view().Lines()[0].code, knot::ViewingArchiveLine);
        EXPECT_EQ(world.panel().itemCount(knot::EventListControl), 1);
        EXPECT_EQ(world.panel().currentIndex(knot::EventListControl), -1);
    }
}

}  // namespace
