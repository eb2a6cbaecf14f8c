// Tests of the event detail: its title, details, notes and gifts, picture, colours, help and print, opened from the list.
#include "MainViewTestSupport.h"
#include "PrintTestSupport.h"

#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "ui/dialogs/CEventDetailDlg.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using printtest::Describe;
using printtest::Join;
using printtest::PrintAnswers;
using printtest::ReadPages;
using printtest::Spaces;
using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// The record comes in by value, so the caller's event stays as it was and the call can wrap
// MakeEvent directly in a table of cases. SetField gets the width of each field along with its
// text.
knot::EventRecord WithAddress(knot::EventRecord r, const std::string& a1, const std::string& a2,
                              const std::string& a3, const std::string& phone) {
    knot::SetField(r.ADDRESS1, knot::AddressWidth, a1);
    knot::SetField(r.ADDRESS2, knot::AddressWidth, a2);
    knot::SetField(r.ADDRESS3, knot::AddressWidth, a3);
    knot::SetField(r.PHONE, knot::PhoneWidth, phone);
    return r;
}

// Appends one row with its notes to a table made current (KNOTAN or HOLIDAY).
void AddRow(const std::string& table, knot::EventRecord r, const std::string& notes) {
    // A failed ASSERT here leaves only AddRow, and the calling test goes on without the row. The
    // test on years to the occurrence calls this twice for KNOTAN and expects both events on the
    // list, so creating a table that exists must keep its rows.
    ASSERT_TRUE(knot::CreateEventsTable(table));
    const int n = knot::AppendEvent().number;
    ASSERT_GT(n, 0);
    // Empty notes are passed as a null pointer, not as an empty string, so a case with "" writes a
    // row without any notes text.
    ASSERT_EQ(knot::WriteEvent(n, r, notes.empty() ? nullptr : &notes), 1);
}

// What the dialog showed when it opened.
struct Shown {
    // Stays false when no event detail opened. The other members then keep their empty defaults,
    // so a test has to check this one before it reads them.
    bool opened = false;
    std::string caption;
    std::string details;
    std::string notes;
    QColor background;
    bool pictureMatches = false;
    std::string pictureSize;
};

// The list line of row `row` (1-based) of the events table, or of the holiday table.
int LineOfRow(MainViewWorld& world, int row, bool holiday = false) {
    const knot::ComingList& lines = world.view().Lines();
    for (int i = 0; i < world.view().LineCount(); ++i) {
        // A line's code counts rows from 0 while row counts from 1: row 1 is code 0. Row 1 of
        // KNOTAN and row 1 of HOLIDAY share that code, and only fromHoliday tells them apart. With
        // several occurrences of one event the first line on the list wins.
        if (knot::IsEventLine(lines[i]) && lines[i].code == row - 1 && (lines[i].fromHoliday == 1) == holiday) return i;
    }
    // Callers that can't be sure of the line check for -1 before they double-click it.
    return -1;
}

// Double-clicks line `index` and records the dialog; `act` then drives it (default: OK).
Shown OpenDetail(MainViewWorld& world, int index, int expectedPicture,
                 std::function<void(platform::ControlPanel&)> act = nullptr) {
    Shown shown;
    // The hook has to be in place before the double click, because the dialog runs modally inside
    // that call and nothing after it runs until the dialog has closed. The hook fills shown by
    // reference while the dialog is on screen.
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        platform::ControlPanel& p = dialog.panel();
        // Other modal dialogs that come up meanwhile are left alone, so they can't overwrite what
        // was recorded.
        if (p.templateId() != knot::EventDetailTemplate) return;
        shown.opened = true;
        shown.caption = dialog.windowTitle().toStdString();
        shown.details = p.text(knot::detailctl::Details);
        shown.notes = p.text(knot::detailctl::Notes);
        shown.background = p.backgroundColor();
        if (QWidget* button = p.control(knot::detailctl::Picture)) {
            shown.pictureSize = std::to_string(button->width()) + "x" + std::to_string(button->height());
            // The picture's pixels, with the dialog's colour where it has its background colour.
            const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage picture = viewtest::LoadBitmapResource(expectedPicture).Image();
            // Different sizes settle the result at once. Both loops test pictureMatches, so they
            // are skipped and no pixel outside the drawn image is read; later the same test stops
            // them at the first pixel that differs.
            shown.pictureMatches = drawn.size() == picture.size();
            // The top left pixel sets the bitmap's background colour. Every pixel of that colour,
            // also one inside the picture, is expected in the dialog's colour.
            const QRgb transparent = picture.pixel(0, 0);
            for (int y = 0; y < picture.height() && shown.pictureMatches; ++y) {
                for (int x = 0; x < picture.width() && shown.pictureMatches; ++x) {
                    const QRgb want = picture.pixel(x, y) == transparent ? shown.background.rgb() : picture.pixel(x, y);
                    // The mask drops the alpha byte, so only red, green and blue are compared.
                    shown.pictureMatches = (drawn.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
                }
            }
        }
        // Runs after everything is recorded, so shown holds the state at opening even when act
        // prints or asks for help.
        if (act) act(p);
        // Ends the dialog in every case, also after act, so an act should not close it itself.
        // Closing has a lasting effect: it moves the stored colour number ClrNm on.
        p.click(1);
    });
    world.panel().doubleClickItem(knot::EventListControl, index);
    apptest::ProcessEvents();
    return shown;
}

// Each case writes one event, opens it from the list and compares title, details, notes and
// picture. The dates follow from the world's clock, Monday 8 May 1995: a start year of 1955 gives
// the 40th birthday, and a weekly event on day 5 falls on Friday 12 May.
TEST(EventDetail, TitleDetailsNotesAndPictureOfEachKind) {
    struct Case {
        const char* name;
        knot::EventRecord event;
        // The notes as stored in the table. They differ from shownNotes where the dialog adds
        // wedding gifts or a line break.
        std::string notes;
        bool holiday;
        // The number of the bitmap resource that the dialog's picture button must show.
        int picture;
        std::string caption;
        // An empty second address line leaves no gap here: Springfield follows 12 Elm Street
        // directly. An event with no address or phone still has four line breaks after its text.
        std::string details;
        std::string shownNotes;
    };
    // For the appointment the arguments 15, 5, 14, 5 are day, month, hour and minute, which gives
    // 05/15 at 02:05pm. For Memorial Day 1, 5, 5 mean Monday, May and the last one in the month,
    // 29 May in 1995.
    const std::vector<Case> cases = {
        {"a birthday with its start year",
         WithAddress(MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955), "12 Elm Street", "", "Springfield", "555-0101"),
         "Likes books.", false, 110, "This Annual Event:  Monday, 05/08/1995",
         "John's 40th Birthday\r\n\r\n12 Elm Street\r\nSpringfield\r\n\r\n555-0101", "Likes books."},
        {"a birthday without a start year", MakeEvent("Ann", "Birthday", knot::Annual, 20, 5), "", false, 110,
         "This Annual Event:  Saturday, 05/20/1995", "Ann's Birthday\r\n\r\n\r\n\r\n", ""},
        {"a birthday without a name", MakeEvent("", "Birthday", knot::Annual, 9, 5, 1990), "", false, 110,
         "This Annual Event:  Tuesday, 05/09/1995", "'s 5th Birthday\r\n\r\n\r\n\r\n", ""},
        {"another event without a name", MakeEvent("", "Car Wash", knot::Annual, 12, 5), "", false, 113,
         "This Annual Event:  Friday, 05/12/1995", "Car Wash\r\n\r\n\r\n\r\n", ""},
        {"a wedding of 25 years gets its gifts after the notes",
         MakeEvent("Mom and Dad", "Wedding Anniversary", knot::Annual, 10, 5, 1970), "Married in Ohio.", false, 111,
         "This Annual Event:  Wednesday, 05/10/1995", "Mom and Dad's 25th Wedding Anniversary\r\n\r\n\r\n\r\n",
         "Married in Ohio.\r\n25th  Anniversary Gifts:\r\nTraditional:  Silver  --  Modern:  Silver\r\n"},
        {"a wedding of 16 years has no gifts, only the line break",
         MakeEvent("Sue and Tom", "Wedding Anniversary", knot::Annual, 10, 5, 1979), "Roses.", false, 111,
         "This Annual Event:  Wednesday, 05/10/1995", "Sue and Tom's 16th Wedding Anniversary\r\n\r\n\r\n\r\n",
         "Roses.\r\n"},
        {"other capital letters are no wedding anniversary",
         MakeEvent("Sue and Tom", "Wedding anniversary", knot::Annual, 10, 5, 1970), "Roses.", false, 111,
         "This Annual Event:  Wednesday, 05/10/1995", "Sue and Tom's 25th Wedding anniversary\r\n\r\n\r\n\r\n",
         "Roses."},
        {"a holiday: its own kind and the holiday picture",
         MakeEvent("", "Flag Day", knot::Annual, 11, 5), "", true, 128,
         "This Holiday:  Thursday, 05/11/1995", "Flag Day\r\n\r\n\r\n\r\n", ""},
        {"an appointment: its own date and its time",
         testsupport::EventRow("Dr. Lee", "Dentist Appointment", knot::Appointment, 15, 5, 14, 5, 1995), "", false,
         141, "This Appointment Event:  Monday, 05/15/1995  02:05pm", "Dr. Lee Dentist Appointment\r\n\r\n\r\n\r\n", ""},
        {"a weekly event on the date of its coming line", MakeEvent("", "Piano Class", knot::Weekly, 5, 0), "", false,
         132, "This Weekly Event:  Friday, 05/12/1995", "Piano Class\r\n\r\n\r\n\r\n", ""},
        {"the last Monday of May: the day of this occurrence",
         testsupport::EventRow("", "Memorial Day", knot::NthDayOfMonth, 1, 5, 5, 0, 0), "", false, 114,
         "This Day of Month Event:  Monday, 05/29/1995", "Memorial Day\r\n\r\n\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the tables apart. In a shared one the rows would pile
        // up, and row 1 would stay the event of the first case.
        MainViewWorld world;
        // The holiday goes in first so that KNOTAN is the table made current last. KNOTAN then
        // gets a row 1 of its own, so a detail that read the wrong table would show "Unrelated"
        // instead of "Flag Day".
        if (c.holiday) AddRow("HOLIDAY", c.event, c.notes);
        AddRow("KNOTAN", c.holiday ? MakeEvent("", "Unrelated", knot::Annual, 1, 1) : c.event, c.holiday ? "" : c.notes);
        world.Start();
        const int line = LineOfRow(world, 1, c.holiday);
        // Stops the test, since a line index of -1 would make the double click pointless.
        ASSERT_GE(line, 0) << "the event is on the list";
        const Shown shown = OpenDetail(world, line, c.picture);
        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.details, c.details);
        EXPECT_EQ(shown.notes, c.shownNotes);
        EXPECT_TRUE(shown.pictureMatches) << "bitmap " << c.picture;
        EXPECT_EQ(shown.pictureSize, "18x20") << "the button takes its bitmap's size";
    }
}

// On Memorial Day with a year's look-ahead the list has this year's line and next year's: each
// opens on its own date.
TEST(EventDetail, EachLineOfAnNthWeekdayShowsItsOwnYear) {
    MainViewWorld world(platform::LocalTime{1995, 5, 29, 9, 41, 0});
    AddRow("KNOTAN", testsupport::EventRow("", "Memorial Day", knot::NthDayOfMonth, 1, 5, 5, 0, 0), "");
    // Set before Start, which builds the list. From 29 May 1995, 365 days reach to 28 May 1996,
    // and the next Memorial Day, 27 May 1996, lies 364 days ahead. It is the fourth Monday of that
    // month, so the stored 5 stands for the last one and not for a fifth.
    world.Ini("DaysAhead", "365");
    world.Start();
    std::vector<std::string> captions;
    const knot::ComingList& lines = world.view().Lines();
    for (int i = 0; i < world.view().LineCount(); ++i)
        if (knot::IsEventLine(lines[i])) captions.push_back(OpenDetail(world, i, 114).caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"This Day of Month Event:  Monday, 05/29/1995",
                                                   "This Day of Month Event:  Monday, 05/27/1996"}));
}

// On 26 December 2026 the coming lines of early January stand for 2027: the detail counts the
// years to then, in its text and in the wedding gifts (25 years, silver, where 2026 would give
// 24 and no gifts).
TEST(EventDetail, CountsTheYearsToTheOccurrenceOfItsLine) {
    MainViewWorld world(platform::LocalTime{2026, 12, 26, 9, 41, 0});
    AddRow("KNOTAN", MakeEvent("Anna Miller", "Birthday", knot::Annual, 5, 1, 1986), "");
    AddRow("KNOTAN", MakeEvent("Sam and Jo", "Wedding Anniversary", knot::Annual, 2, 1, 2002), "");
    world.Start();
    std::vector<std::string> shown;
    const knot::ComingList& lines = world.view().Lines();
    for (int i = 0; i < world.view().LineCount(); ++i) {
        if (!knot::IsEventLine(lines[i])) continue;
        // Code 0 is the first row written, Anna's birthday with picture 110; the other event line
        // is the wedding with picture 111.
        const Shown detail = OpenDetail(world, i, lines[i].code == 0 ? 110 : 111);
        // Keeps the first line of the details, which holds the counted years. Address and phone
        // are empty in both rows.
        shown.push_back(detail.caption + " | " + detail.details.substr(0, detail.details.find('\r')) + " | " +
                        detail.notes);
    }
    // The lines come in order of date, not of row: 2 January stands before 5 January although
    // Anna's row was written first. The years are 2027 - 2002 = 25 and 2027 - 1986 = 41.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "This Annual Event:  Saturday, 01/02/2027 | Sam and Jo's 25th Wedding Anniversary | "
                         "25th  Anniversary Gifts:\r\nTraditional:  Silver  --  Modern:  Silver\r\n",
                         "This Annual Event:  Tuesday, 01/05/2027 | Anna Miller's 41st Birthday | "}));
}

// John's birthday is today, so the list starts with the TODAY heading at 0, the event at 1 and a
// blank line at 2. The log of modal dialogs shows whether anything opened.
TEST(EventDetail, OpensOnlyForAnEventLine) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
    world.Start();
    platform::ClearModalDialogLog();
    Shown heading = OpenDetail(world, 0, 110);
    EXPECT_FALSE(heading.opened) << "the TODAY heading";
    Shown blank = OpenDetail(world, 2, 110);
    EXPECT_FALSE(blank.opened) << "the blank line";
    // Clears the selection, which the double clicks before may have moved, so that the command has
    // no line to act on.
    world.panel().setCurrentIndex(knot::EventListControl, -1);
    world.Command(knot::viewcmd::ShowEvent);
    EXPECT_TRUE(platform::ModalDialogsShown().empty()) << "Show Event without a selection";

    // Show Event on the selected line opens it, as the double click does.
    platform::ScopedModalDialogHook hook([](platform::DialogWindow& dialog) { dialog.panel().click(1); });
    world.panel().setCurrentIndex(knot::EventListControl, 1);
    world.Command(knot::viewcmd::ShowEvent);
    // Exactly one entry since the log was cleared: neither double click nor the command without a
    // selection has added one.
    EXPECT_EQ(platform::ModalDialogsShown(), std::vector<int>{knot::EventDetailTemplate});
    EXPECT_EQ(knot::SelectedLine(), (knot::SelectedEventLine{0, 0, 0, 0, 1995}));
}

// The row has an address and notes, so anything left over from it would show up in the dialog
// instead of the cleared fields.
TEST(EventDetail, ARowThatCannotBeReadShowsAClearedEvent) {
    MainViewWorld world;
    AddRow("KNOTAN", WithAddress(MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955), "12 Elm Street", "", "", ""),
           "Likes books.");
    world.Start();
    // Removed only after Start, so the list still has the line while its row can no longer be
    // read. The row must be read by opening the file again, because on Linux a handle kept open
    // would still deliver the deleted file's data.
    std::remove((world.programDir() + "KNOTAN.DBF").c_str());
    const Shown shown = OpenDetail(world, 1, 114);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.caption, "This Annual Event:  , 00/00/1996") << "no weekday for day 0 of month 0";
    // The same four line breaks as for an event without an address, here after an empty event
    // text.
    EXPECT_EQ(shown.details, "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(shown.notes, "");
    EXPECT_TRUE(shown.pictureMatches) << "the default picture";
}

TEST(EventDetail, EachClosingMovesTheColourOn) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
    world.Start();
    // Six colour numbers, 0 to 5, and a seventh opening that starts again at the first. Numbers 2
    // and 5 are the same colour, so the colour alone does not tell the number; the check of ClrNm
    // does.
    const std::vector<QColor> colours = {QColor(255, 255, 128), QColor(128, 255, 255), QColor(255, 128, 255),
                                         QColor(255, 128, 128), QColor(128, 255, 128), QColor(255, 128, 255),
                                         QColor(255, 255, 128)};
    EXPECT_EQ(world.Ini("ClrNm"), "<none>");
    for (std::size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        const Shown shown = OpenDetail(world, 1, 110);
        EXPECT_EQ(shown.background.name().toStdString(), colours[i].name().toStdString());
        // The number stored at closing is the one for the next opening: the sixth opening shows
        // colour 5 and leaves 0.
        EXPECT_EQ(world.Ini("ClrNm"), std::to_string((i + 1) % 6));
    }
    // Values outside 0..5 show the first colour and go back to 0 (or on from below it).
    for (const auto& [stored, next] : std::vector<std::pair<std::string, std::string>>{{"9", "0"}, {"-3", "0"}, {"x", "1"}}) {
        SCOPED_TRACE("ClrNm=" + stored);
        // Written while the program runs, so the dialog has to read ClrNm at each opening. The
        // text "x" ends as a stored 0 would: first colour, then 1.
        world.Ini("ClrNm", stored);
        const Shown shown = OpenDetail(world, 1, 110);
        EXPECT_EQ(shown.background.name().toStdString(), colours[0].name().toStdString());
        EXPECT_EQ(world.Ini("ClrNm"), next);
    }
}

TEST(EventDetail, HelpOpensTopicFive) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
    world.Start();
    platform::ClearHelpLog();
    platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
    OpenDetail(world, 1, 110, [](platform::ControlPanel& p) { p.click(knot::detailctl::Help); });
    // The hook is global and is removed before the first ASSERT, which could leave the test early
    // and let the hook reach into later tests.
    platform::SetHelpHook(nullptr);
    ASSERT_EQ(platform::RequestedHelp().size(), 1u);
    EXPECT_EQ(platform::RequestedHelp()[0].context, 5);
    EXPECT_EQ(platform::RequestedHelp()[0].kind, platform::HelpRequestKind::Context);
    EXPECT_EQ(platform::RequestedHelp()[0].file, world.programDir() + "KNOT.HLP");
}

TEST(EventDetailPrint, TheEventOnItsPageWithTheStoredNotes) {
    MainViewWorld world;
    AddRow("KNOTAN",
           WithAddress(MakeEvent("Mom and Dad", "Wedding Anniversary", knot::Annual, 10, 5, 1970), "  12 Elm Street",
                       "", "Springfield", "555-0101"),
           "Married in Ohio.\r\n   Dinner at eight.  \r\n\r\nCall Sue.");
    world.Start();
    PrintAnswers answers;
    // Printing runs while the dialog is open, and OpenDetail closes it afterwards.
    OpenDetail(world, LineOfRow(world, 1), 111, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });

    // The printed page differs from the dialog's text. An empty second address line keeps its row,
    // the leading blanks of the street are gone, and the empty line within the notes stays.
    const printtest::Pages pages = ReadPages(answers.pdf());
    ASSERT_EQ(pages.size(), 1u) << Describe(pages);
    // Title on row 4, the event on row 6, address and phone on rows 8 to 11, the notes from
    // row 13, each trimmed; the gifts the dialog added are not printed.
    EXPECT_EQ(Join(pages[0]), Spaces(16) + "Knot! Keepmind! Things to remember...\n" + Spaces(16) +
                                  "----- --------- ------ -- -----------\n"
                                  "\n"
                                  "This Annual Event:  Wednesday, 05/10/1995\n"
                                  "\n"
                                  "Mom and Dad's 25th Wedding Anniversary\n"
                                  "\n"
                                  "12 Elm Street\n"
                                  "\n"
                                  "Springfield\n"
                                  "555-0101\n"
                                  "\n"
                                  "Married in Ohio.\n"
                                  "Dinner at eight.\n"
                                  "\n"
                                  "Call Sue.\n");
    ASSERT_EQ(platform::PrintDialogsShown().size(), 1u);
    EXPECT_EQ(platform::PrintDialogsShown()[0].documentName, "Knot! Keepmind! event");
    EXPECT_EQ(printtest::Jobs(), "Knot! Keepmind! event: 1 pages, ended\n");
}

TEST(EventDetailPrint, LongNotesBreakIntoPagesAndCopiesRepeatThePage) {
    MainViewWorld world;
    std::string notes;
    for (int i = 1; i <= 60; ++i) notes += "Note line " + std::to_string(i) + "\r\n";
    // The last of the 60 lines has to end up on row 72, as the notes start on row 13.
    AddRow("KNOTAN", testsupport::EventRow("", "Dentist Appointment", knot::Appointment, 8, 5, 9, 30, 1995), notes);
    world.Start();
    PrintAnswers answers(2, true);
    const Shown shown =
        OpenDetail(world, LineOfRow(world, 1), 141, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(printtest::Jobs(), "Knot! Keepmind! event: 4 pages, ended\n");
    const printtest::Pages pages = ReadPages(answers.pdf());
    ASSERT_EQ(pages.size() % 2, 0u) << Describe(pages);
    const std::size_t perCopy = pages.size() / 2;
    ASSERT_EQ(perCopy, 2u) << "60 notes lines from row 13 fill more than one page of A4" << Describe(pages);
    // The pages come copy by copy, 1 2 1 2, so page 0 equals page 2 and page 1 equals page 3.
    EXPECT_EQ(Join(pages[0]), Join(pages[2]));
    EXPECT_EQ(Join(pages[1]), Join(pages[3]));
    EXPECT_EQ(pages[0][3], "This Appointment Event:  Monday, 05/08/1995  09:30am");
    EXPECT_EQ(pages[1][0], Spaces(28) + "*** Page 2 ***");
    // The second page goes on at row 4 with the line after the last one of the first page.
    const std::string last = pages[0].back();
    // Makes sure of the ten characters of "Note line " before substr(10) cuts them off and stoi
    // reads the number behind them.
    ASSERT_EQ(last.rfind("Note line ", 0), 0u) << last;
    const int n = std::stoi(last.substr(10));
    // Index 3 is row 4, as the lines of a page count from 0.
    EXPECT_EQ(pages[1][3], "Note line " + std::to_string(n + 1));
    EXPECT_EQ(pages[1].back(), "Note line 60");
}

// Each block has its own PrintAnswers and expects only its own job in Jobs(). The message log is
// not part of that and is cleared by hand where messages are compared.
TEST(EventDetailPrint, CancelAndFailuresPrintNothingFurther) {
    MainViewWorld world;
    AddRow("KNOTAN", MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955), "a\r\nb\r\nc");
    world.Start();
    {
        PrintAnswers answers;
        answers.Cancel();
        OpenDetail(world, 1, 110, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });
        EXPECT_EQ(platform::PrintDialogsShown().size(), 1u);
        EXPECT_EQ(printtest::Jobs(), "");
        EXPECT_FALSE(testsupport::Exists(answers.pdf()));
    }
    {
        PrintAnswers answers;
        answers.UnwritableFile();
        platform::ClearMessageLog();
        OpenDetail(world, 1, 110, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });
        EXPECT_EQ(printtest::Jobs(), "Knot! Keepmind! event: 0 pages, not started\n");
        EXPECT_EQ(world.Messages(), "Oh Knot! | stop | OK | Can not write " + answers.pdf() + ". Nothing was printed. -> OK\n");
    }
    {
        PrintAnswers answers(2, true);
        // With 1 the first page goes through and the second fails. The event fills one page, so
        // with two copies the second page is the second copy.
        platform::SetPageFailureForTesting(1);
        platform::ClearMessageLog();
        OpenDetail(world, 1, 110, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });
        EXPECT_EQ(printtest::Jobs(), "Knot! Keepmind! event: 1 pages, aborted\n") << "the second copy's page failed";
        EXPECT_EQ(world.Messages(),
                  "Oh Knot! | stop | OK | Printing to " + answers.pdf() + " stopped at page 2. The file was not changed. -> OK\n");
        EXPECT_FALSE(testsupport::Exists(answers.pdf()));
    }
    {
        // The PDF cut short by the file size limit replaces nothing.
        PrintAnswers answers;
        testsupport::WriteFile(answers.pdf(), "an earlier print");
        platform::ClearMessageLog();
        {
            // The limit covers only the opening of the dialog and its print. It ends with the
            // inner block, before the checks run.
            testsupport::FileSizeLimit limit(2048);
            OpenDetail(world, 1, 110, [](platform::ControlPanel& p) { p.click(knot::detailctl::Print); });
        }
        EXPECT_EQ(world.Messages(), "Oh Knot! | stop | OK | Could not write the whole of " + answers.pdf() +
                                        ": the disk may be full, or the file too large. The file was not changed. -> OK\n");
        EXPECT_EQ(testsupport::ReadFile(answers.pdf()), "an earlier print");
    }
}

// A sample of years with gifts, then years without. The strings are compared exactly, with the
// spelling and capitals of the table.
TEST(EventDetailGifts, EveryYearOfTheTable) {
    struct Case {
        int years;
        const char* traditional;
        const char* modern;
    };
    const std::vector<Case> cases = {
        {1, "Paper", "CLOCKS"}, {2, "Cotton", "China"}, {12, "Silk/Linen", "Pearles"}, {15, "Crystal", "Watches"},
        {20, "China", "Platinum"}, {45, "sapphire", "Sapphire"}, {60, "Diamond", "Diamond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.years);
        const auto gifts = knot::AnniversaryGifts(c.years);
        ASSERT_TRUE(gifts.has_value());
        EXPECT_EQ(gifts->traditional, c.traditional);
        EXPECT_EQ(gifts->modern, c.modern);
    }
    // Covers zero, a negative count and the neighbours of years that have gifts, such as 19 and 21
    // around 20. No gifts means an empty optional and an empty text.
    for (int years : {0, -1, 16, 19, 21, 59, 61, 65, 2026}) {
        SCOPED_TRACE(years);
        EXPECT_FALSE(knot::AnniversaryGifts(years).has_value());
        EXPECT_EQ(knot::BuildGiftsText(years), "");
    }
    EXPECT_EQ(knot::BuildGiftsText(1), "1st  Anniversary Gifts:\r\nTraditional:  Paper  --  Modern:  CLOCKS\r\n");
}

TEST(EventDetailGifts, NotesAndGiftsTogetherStayBelowTheNotesBuffer) {
    platform::SetClockForTesting(platform::LocalTime{1995, 5, 8, 9, 41, 0});
    const knot::EventRecord wedding = MakeEvent("", "Wedding Anniversary", knot::Annual, 10, 5, 1970);
    const std::string gifts = knot::BuildGiftsText(25);
    // The gifts text for 25 years has 69 characters, so fits has 29929 and the two together 29998,
    // the longest sum that still gets the gifts. The line break put between them is not part of
    // this sum.
    const std::string fits(29999 - gifts.size() - 1, 'n');
    EXPECT_EQ(knot::NotesWithGifts(wedding, fits, 1995), fits + "\r\n" + gifts);
    const std::string full(29999 - gifts.size(), 'n');
    EXPECT_EQ(knot::NotesWithGifts(wedding, full, 1995), full) << "29999 together: no gifts";
    EXPECT_EQ(knot::NotesWithGifts(wedding, "", 1995), gifts) << "no line break before gifts in empty notes";
    // Gives the clock back, which is shared by all tests. The checks above are EXPECT, so this
    // line is reached even when one of them fails.
    platform::SetClockForTesting(std::nullopt);
}

}  // namespace
