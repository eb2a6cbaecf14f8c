// Tests of the frame: title, fixed size, menu check marks, accelerators, toolbar, status panes and prompt line.
#include "framework/Application.h"
#include "framework/Commands.h"
#include "framework/FormView.h"
#include "framework/FrameWindow.h"
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"
#include "support/WindowingTestSupport.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Builds a frame from menu, accelerator, string and dialog resources registered here and checks
// how commands travel through it. TestFrame gives its handlers a shared gTrace to write command
// numbers into, and creates its toolbar and status bar while LoadFrame runs. Menu choices, keys
// and toolbar clicks then end in the same handlers, so the trace shows whether a command ran and
// how often. Prompt texts are followed separately, from the string resources to the first status
// pane.
constexpr int kFrameId = 39100;

// 39101 has a second part after the line break, which the prompt must leave out. 39102 has no
// string on purpose: a later check needs a command without a prompt.
const res::RegisterStrings kStrings({
    {kFrameId, "Test Frame\nDoc\nTest Document"},
    {39101, "Do the first thing\nFirst"},
    {39104, "Quit the test"},
});
// An entry with empty text and number 0 stands between two commands as a separator. 39102 starts
// out checked and 39103 grayed, which the menu checks rely on.
const res::RegisterMenu kMenu({kFrameId, {
    {"&File", 0, res::MenuNone, {
        {"&First...", 39101, res::MenuNone, {}},
        {"", 0, res::MenuNone, {}},
        {"E&xit", 39104, res::MenuNone, {}},
    }},
    {"&Options", 0, res::MenuNone, {
        {"&Toggle", 39102, res::MenuChecked, {}},
        {"&Grey", 39103, res::MenuGrayed, {}},
    }},
}});
// The modifiers must match exactly: N is listed with Ctrl alone, so neither plain N nor
// Ctrl+Shift+N finds it.
const res::RegisterAccelerators kAccels({kFrameId, {
    {"Return", res::AccelNone, 32776},
    {"N", res::AccelCtrl, fw::cmd::FileNew},
    {"Ins", res::AccelShift, fw::cmd::EditPaste},
    {"Backspace", res::AccelAlt, fw::cmd::EditUndo},
    {"F6", res::AccelShift, fw::cmd::PreviousPane},
    {"F1", res::AccelNone, fw::cmd::Help},
}});
// The size is in dialog units, which depend on the font. With base units of 6 x 13 pixels, 100 * 6
// / 4 = 150 and 50 * 13 / 8 = 81.25, hence the expected 150x81.
const res::RegisterDialog kForm({39300, "", 0, 0, 100, 50, "MS Sans Serif", 8, res::DialogChild,
                                 {{1001, res::ControlKind::StaticLeft, "Form", 2, 2, 40, 8}}});

std::string gTrace;

class TestFrame : public fw::FrameWindow {
public:
    TestFrame() {
        fw::CommandMap map;
        // 39103 gets no handler; it is the grayed item, which must not run anyway.
        for (int id : {39101, 39102, 39104, 32776, fw::cmd::FileNew})
            map.push_back({id, id, [](int command) { gTrace += std::to_string(command) + " "; }});
        AddCommands(std::move(map));
    }
    // Both settings show up in the first test: no maximize button hint, and a minimum size equal
    // to the maximum.
    void PreCreateWindow(fw::FrameStyle& style) override {
        style.maximizeBox = false;
        style.sizingBorder = false;
    }
    int OnCreate() override {
        auto* bar = new fw::ToolBar(this);
        // The 0 makes a separator that still takes an index, so 39104 is item 2 and 39102 item 3.
        bar->SetButtons({39101, 0, 39104, 39102});
        SetToolBar(bar);
        auto* status = new fw::StatusBar(this);
        status->SetPanes(4);
        // The stretching pane takes the width that the three fixed panes leave over.
        status->SetPaneInfo(0, fw::PaneStretch, 0);
        status->SetPaneInfo(1, fw::PaneNormal, 170);
        status->SetPaneInfo(2, fw::PaneNormal, 40);
        status->SetPaneInfo(3, fw::PaneNormal, 40);
        SetStatusBar(status);
        return 0;
    }
};

TEST(FrameworkFrame, MenuAcceleratorsAndTheFixedFrame) {
    wintest::EnsureQt();
    fw::Application app;
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(kFrameId));
    EXPECT_EQ(frame.windowTitle().toStdString(), "Test Frame");
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* view = new fw::FormView(39300);
    ASSERT_TRUE(view->Create(&frame));
    // Fits the frame around the form, so the client area has the form's size.
    view->ResizeParentToFit(false);
    EXPECT_EQ(wintest::RectText(QRect(QPoint(0, 0), frame.ClientAreaSize())), "0,0 150x81");
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize()) << "a frame without a sizing border has one size";

    // Check marks change only when the program says so.
    gTrace.clear();
    EXPECT_TRUE(frame.IsMenuItemChecked(39102));
    EXPECT_TRUE(frame.ChooseMenuItem(39102));
    EXPECT_TRUE(frame.IsMenuItemChecked(39102));
    frame.CheckMenuItem(39102, false);
    EXPECT_FALSE(frame.IsMenuItemChecked(39102));
    EXPECT_FALSE(frame.ChooseMenuItem(39103)) << "grayed";
    EXPECT_FALSE(frame.ChooseMenuItem(4711)) << "not on the menu";
    EXPECT_EQ(frame.MenuItemText(39101), "&First...");
    // One entry only: the grayed item and the unknown number returned false without running a
    // handler.
    EXPECT_EQ(gTrace, "39102 ");

    struct Case { const char* name; int key; Qt::KeyboardModifiers mods; int expected; };
    // A modifier too many or too few gives no command, except that the keypad flag is ignored, so
    // both Enter keys give 32776.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 32776},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 32776},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, fw::cmd::FileNew},
        {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier, fw::cmd::EditPaste},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, fw::cmd::EditUndo},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, fw::cmd::PreviousPane},
        {"N alone", Qt::Key_N, Qt::NoModifier, 0},
        {"Ctrl+Shift+N", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {"F6 alone", Qt::Key_F6, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent key(QEvent::KeyPress, c.key, c.mods);
        // No match comes back as an empty optional; 0 can stand for it because no accelerator uses
        // that number.
        EXPECT_EQ(frame.TranslateAccelerator(key).value_or(0), c.expected);
    }
}

TEST(FrameworkFrame, KeysReachTheAcceleratorsBeforeTheFocusedControl) {
    wintest::EnsureQt();
    fw::Application app;
    ASSERT_TRUE(app.Start(0, nullptr));
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(kFrameId));
    // Makes this frame the one whose accelerators the application tries; the test frame was not
    // created by Start.
    app.SetMainFrame(&frame);
    auto* view = new fw::FormView(39300);
    ASSERT_TRUE(view->Create(&frame));
    gTrace.clear();
    // Through the application's pre-translation, as a key sent to a widget of the frame.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::sendEvent(view->Panel()->control(1001), &key);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(view->Panel()->control(1001), &plain);
    // 57600 is the number of FileNew. The plain A matched no accelerator and left no trace.
    EXPECT_EQ(gTrace, "57600 ");
}

TEST(FrameworkFrame, ToolbarButtonsAndThePromptLine) {
    wintest::EnsureQt();
    fw::Application app;
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(kFrameId));
    frame.resize(600, 200);
    fw::ToolBar* bar = frame.GetToolBar();
    fw::StatusBar* status = frame.GetStatusBar();
    // The bar gets its width directly, so the pane positions below can be worked out from 600.
    status->resize(600, status->height());

    std::string layout;
    for (int i = 0; i < bar->ItemCount(); ++i) layout += wintest::RectText(bar->ItemRect(i)) + "; ";
    // Neighbouring buttons share one pixel column: the first starts at 6 and is 23 wide, yet the
    // next item starts at 28, not 29. The separator is 8 wide and leads straight to 36.
    EXPECT_EQ(layout, "6,3 23x22; 28,3 8x22; 36,3 23x22; 58,3 23x22; ");
    EXPECT_EQ(bar->HitTest(QPoint(30, 10)), -1) << "a separator is no button";
    EXPECT_EQ(bar->HitTest(QPoint(40, 10)), 2);

    std::string panes;
    for (int i = 0; i < 4; ++i) panes += std::to_string(status->PaneRect(i).x()) + "+" + std::to_string(status->PaneRect(i).width()) + " ";
    // A fixed pane is its set width plus 2, with gaps of 4 and a margin of 2 at each end. The
    // first pane gets 600 - 2 - 4 - 172 - 4 - 42 - 4 - 42 - 2 = 328.
    EXPECT_EQ(panes, "2+328 334+172 510+42 556+42 ");

    frame.SetMessageText(fw::IdleMessageString);
    const std::string idle = res::LoadString(fw::IdleMessageString);
    QPoint first = bar->ItemRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, first, bar->mapToGlobal(first), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_EQ(status->GetPaneText(0), "Do the first thing") << "the prompt, without the text after the line break";
    QMouseEvent release(QEvent::MouseButtonRelease, first, bar->mapToGlobal(first), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Cleared between press and release, so the trace holds just what the release ran.
    gTrace.clear();
    QCoreApplication::sendEvent(bar, &release);
    EXPECT_EQ(gTrace, "39101 ");
    EXPECT_EQ(status->GetPaneText(0), idle);

    bar->SetButtonEnabled(39104, false);
    EXPECT_FALSE(bar->ClickButton(39104));
    EXPECT_TRUE(bar->ClickButton(39102));
    // The trace was not cleared since the release, so 39101 is still in it; the disabled button
    // added nothing.
    EXPECT_EQ(gTrace, "39101 39102 ");
    frame.SetMessageText(39102);
    EXPECT_EQ(frame.GetMessageText(), "") << "a command without a prompt string shows none";

    // A highlighted menu item shows its prompt; the idle text comes back when the menu closes.
    QAction* first_item = nullptr;
    // The menu command's number is kept in the action's data, which identifies it without relying
    // on its text.
    for (QAction* a : frame.findChildren<QAction*>())
        if (a->data().toInt() == 39101) first_item = a;
    ASSERT_NE(first_item, nullptr);
    first_item->hover();
    EXPECT_EQ(status->GetPaneText(0), "Do the first thing");
    // No menu was really opened, so the closing signal is sent by hand to every menu of the frame.
    for (QMenu* m : frame.findChildren<QMenu*>()) emit m->aboutToHide();
    EXPECT_EQ(status->GetPaneText(0), idle);
}

}  // namespace
