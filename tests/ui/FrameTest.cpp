// Tests of knot's main frame: fixed size, toolbar, status panes after a build, help commands, routing.
#include "AppTestSupport.h"

#include "core/ComingList.h"
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"
#include "platform/windowing/Resources.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

using apptest::StartedKnot;

// Joins the texts of all panes with " | " so a test can compare the whole bar at once. A frame
// with no status bar gives a marker text, so the comparison fails readably instead of
// dereferencing null.
std::string StatusPanes(fw::FrameWindow& frame) {
    fw::StatusBar* bar = frame.GetStatusBar();
    if (bar == nullptr) return "<no status bar>";
    std::string text;
    for (int i = 0; i < bar->PaneCount(); ++i) text += (i ? " | " : "") + bar->GetPaneText(i);
    return text;
}

TEST(FrameWindow, HasAFixedSize) {
    StartedKnot knot;
    // The frame pointer is dereferenced on the next line, so the test has to end here if start-up
    // did not succeed.
    ASSERT_TRUE(knot.started());
    fw::FrameWindow& frame = *knot.frame();
    EXPECT_FALSE(frame.Style().maximizeBox);
    EXPECT_FALSE(frame.Style().sizingBorder);
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what hold the window to one size in Qt; the two style
    // flags above are checked separately.
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
}

TEST(FrameWindow, ToolbarHasItsElevenEntries) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    fw::ToolBar* bar = knot.frame()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    std::string items;
    // Lists the command of each entry in order, separated by blanks. The expected text has seven
    // commands and four entries whose command is 0, eleven in all, so a moved, added or lost entry
    // shows up in the one comparison.
    for (int i = 0; i < bar->ItemCount(); ++i) items += (i ? " " : "") + std::to_string(bar->CommandOf(i));
    EXPECT_EQ(items, "32790 0 32774 32793 0 32788 0 57669 57664 0 57665");
}

// A string with a name in brackets, for the tip rule below.
const res::RegisterStrings kBracketedPrompt({{39991, "Print the list (Print Today) on the printer"}});

// Covers each source a tip can come from. 39991 exists only through the string registered above,
// and 39992 has no string in this test, which gives the fallback text.
TEST(FrameWindow, ToolbarButtonsAreNamedByTheirMenuItemOrString) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    fw::ToolBar* bar = knot.frame()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        int command;
        const char* tip;
    } cases[] = {
        {57664, "About Knot"},         // "&About Knot...": no '&', cut at "..."
        {32790, "Open an Events List."},
        {57665, "Exit"},
        {57669, "Help"},               // on no menu: the first word of its string
        {39991, "Print Today"},        // the words in brackets
        {39992, "Not Defined"},
    };
    for (const Case& c : cases) {
        // Adds the command number to a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.command);
        EXPECT_EQ(bar->TipText(c.command), c.tip);
    }
}

TEST(FrameWindow, StatusPanesHaveTheirStylesAndWidths) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    fw::StatusBar* bar = knot.frame()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->PaneCount(), 4);
    EXPECT_TRUE(bar->GetPaneStyle(0) & fw::PaneStretch);
    std::string panes;
    // Starts at 1 because pane 0 is the stretching one, checked above. A stretching pane would add
    // "s" after its width, so "170 40 40 " also states that the other three are fixed.
    for (int i = 1; i < 4; ++i)
        panes += std::to_string(bar->GetPaneWidth(i)) + ((bar->GetPaneStyle(i) & fw::PaneStretch) ? "s " : " ");
    EXPECT_EQ(panes, "170 40 40 ");
    EXPECT_EQ(knot.frame()->GetMessageText(), "F1=Help, F2=Calendar");
}

// Twelve annual events from 5 March on, in an events list of the program directory.
void WriteTwelveEvents() {
    // The ASSERT macros return without a value, so this helper must be void. They leave only the
    // helper, not the test that called it; the caller's own check for 12 lines catches an
    // incomplete table.
    ASSERT_TRUE(knot::CreateEventsTable("KNOTAN"));
    // Days 5 to 16 inclusive, which makes twelve records.
    for (int day = 5; day < 17; ++day) {
        knot::EventRecord record;
        knot::ClearEvent(record);
        knot::SetField(record.NAME, knot::NameWidth, "Event " + std::to_string(day));
        knot::SetField(record.EVENT, knot::EventWidth, "Birthday");
        record.TYPE = knot::Annual;
        record.MONTH = 3;
        record.DAY = day;
        // The row has to be appended first, because WriteEvent fills the row whose number
        // AppendEvent returned. Numbers below 1 count as failure.
        int row = knot::AppendEvent().number;
        ASSERT_GT(row, 0);
        ASSERT_EQ(knot::WriteEvent(row, record, nullptr), 1);
    }
}

TEST(FrameStatus, RefreshShowsListEventCountAndLookAhead) {
    struct Case {
        const char* name;
        // With no value the setting is not written at all, which is how the default of 21 is
        // reached. Text is passed as it stands to show how it is read: "45 days" gives 45, "soon"
        // gives 0.
        std::optional<const char*> daysAhead;
        const char* panes;
    } cases[] = {
        {"thirty days", "30", "F1=Help, F2=Calendar | Reading KNOTAN.DBF | 12 | 30"},
        {"default look-ahead", std::nullopt, "F1=Help, F2=Calendar | Reading KNOTAN.DBF | 12 | 21"},
        {"not a number", "soon", "F1=Help, F2=Calendar | Reading KNOTAN.DBF | 12 | 0"},
        {"number with words after it", "45 days", "F1=Help, F2=Calendar | Reading KNOTAN.DBF | 12 | 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LocalTime today;
        today.year = 2024;
        today.month = 3;
        today.day = 1;
        // Today is fixed at 1 March 2024, so the result does not depend on the day the test is
        // run.
        StartedKnot knot({}, {}, 1000, today);
        ASSERT_TRUE(knot.started());
        WriteTwelveEvents();
        // Existed, not Created, because WriteTwelveEvents has already made the table.
        ASSERT_EQ(knot::EnsureEventsFile(), knot::EventsFileState::Existed);
        knot::SetViewedDayToToday();
        knot::TableEventRows rows;
        knot::BuildComingList(rows);  // 5 to 16 March lie within the default 21 days
        ASSERT_EQ(knot::EventLineCount(), 12);
        // The pane shows the setting as it is when the refresh comes.
        if (c.daysAhead) platform::WriteProfileText(platform::KnotSection, "DaysAhead", *c.daysAhead);
        // The list was built before the setting changed and is not built again, so the count stays
        // 12 in every case, even when the look-ahead pane shows 0.
        EXPECT_TRUE(knot.frame()->SendCommand(knot::framecmd::StatusRefresh));
        EXPECT_EQ(StatusPanes(*knot.frame()), c.panes);
        // The coming list is reached through free functions and not through knot, so it is reset
        // here before the next case builds its own.
        knot::ResetComingListState();
    }
}

TEST(FrameStatus, RefreshPostedByTheBuildReachesTheFrame) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    ASSERT_EQ(knot::EnsureEventsFile(), knot::EventsFileState::Created);
    // The test posts the command itself and builds no list, hence the count of 0. A posted command
    // waits in the queue, so the events must be processed before the panes are read.
    knot.frame()->PostCommand(knot::framecmd::StatusRefresh);
    apptest::ProcessEvents();
    EXPECT_EQ(StatusPanes(*knot.frame()), "F1=Help, F2=Calendar | Reading KNOTAN.DBF | 0 | 21");
}

std::string HelpLog() {
    std::string text;
    for (const platform::HelpRequest& r : platform::RequestedHelp()) {
        const char* kind = r.kind == platform::HelpRequestKind::Context    ? "context"
                           : r.kind == platform::HelpRequestKind::Contents ? "contents"
                           : r.kind == platform::HelpRequestKind::HelpOnHelp ? "help on help"
                                                                             : "quit";
        text += (text.empty() ? "" : "; ") + std::string(kind);
        if (r.kind == platform::HelpRequestKind::Context) text += " " + std::to_string(r.context);
        text += " " + r.file;
    }
    return text;
}

TEST(FrameHelp, OpensTheHelpFileAtItsTopic) {
    struct Case {
        const char* name;
        int command;
        int helpTopic;
        const char* request;
    } cases[] = {
        {"Help in the main window", 57669, 3, "context 3"},
        {"Help while the calendar is open", 57669, 18, "context 18"},
        {"contents", 57666, 3, "contents"},
        {"help on help", 57667, 3, "help on help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedKnot knot;
        ASSERT_TRUE(knot.started());
        knot::SetHelpTopic(c.helpTopic);
        // Clears the log after start-up so that only the request made by this command is compared.
        platform::ClearHelpLog();
        EXPECT_TRUE(knot.frame()->SendCommand(c.command));
        // The topic set above appears only in the context requests; contents and help on help
        // leave it out.
        EXPECT_EQ(HelpLog(), std::string(c.request) + " " + knot.programDir() + "KNOT.HLP");
    }
}

TEST(FrameHelp, F1AndTheToolbarButtonAskForHelp) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    ASSERT_TRUE(knot.frame()->GetToolBar()->ClickButton(57669));
    // Lets a command that was posted, not sent, run before the next step; the same holds after the
    // key press.
    apptest::ProcessEvents();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(knot.frame(), &f1);
    apptest::ProcessEvents();
    const std::string file = knot.programDir() + "KNOT.HLP";
    // Both ways must give the same request, so the log holds the same entry twice.
    EXPECT_EQ(HelpLog(), "context 3 " + file + "; context 3 " + file);
}

TEST(FrameKeys, AcceleratorTableTwoTranslatesTheKeys) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int command;  // 0: no command
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 32776},
        {"F1", Qt::Key_F1, Qt::NoModifier, 57669},
        {"F2", Qt::Key_F2, Qt::NoModifier, 32797},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, 57681},
        {"Alt+Home", Qt::Key_Home, Qt::AltModifier, 32778},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 32779},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1012},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 1009},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, 57601},
        {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier, 57637},
        {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier, 57635},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, 57643},
        {"plain Home", Qt::Key_Home, Qt::NoModifier, 0},
        {"plain letter", Qt::Key_O, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        // No translation is turned into 0, matching the table's 0. The modifier matters: Alt+Home
        // gives 32778 while Home alone gives nothing. The key is only translated here; the command
        // is not sent.
        EXPECT_EQ(knot.frame()->TranslateAccelerator(key).value_or(0), c.command);
    }
}

TEST(FrameRouting, CommandsGoToTheViewThenTheFrameThenTheApplication) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    // Taking the trace also empties it, so this drops whatever start-up left there.
    knot.TakeTrace();
    // 202 is the view's; 31000 the frame's; 32792 the application's; 32796 nobody's here.
    EXPECT_TRUE(knot.frame()->SendCommand(202));
    EXPECT_EQ(knot.TakeTrace(), "202");
    EXPECT_TRUE(knot.frame()->SendCommand(31000));
    EXPECT_NE(StatusPanes(*knot.frame()).find("Reading "), std::string::npos);
    // The state is read first and compared afterwards, so the test holds whether the item starts
    // checked or not.
    const bool before = knot.frame()->IsMenuItemChecked(32792);
    EXPECT_TRUE(knot.frame()->SendCommand(32792));
    EXPECT_NE(knot.frame()->IsMenuItemChecked(32792), before);
    EXPECT_FALSE(knot.frame()->SendCommand(32796));
    // Covers the three commands sent since the trace was last taken: none of them was recorded
    // there, unlike 202.
    EXPECT_EQ(knot.TakeTrace(), "");
}

}  // namespace
