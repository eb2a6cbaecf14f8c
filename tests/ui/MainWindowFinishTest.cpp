// Tests of the main window as a user meets it: a click during the splash, F10, the window icons, a new document, the status panes.
#include "MainViewTestSupport.h"

#include "framework/Commands.h"
#include "framework/StatusBar.h"
#include "platform/windowing/Appearance.h"
#include "platform/windowing/DialogWindow.h"
#include "resources/Images.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <string>

namespace {

using apptest::StartedKnot;

// The menu of the menu bar whose title is `title` ("&Options").
QMenu* MenuTitled(fw::FrameWindow& frame, const char* title) {
    // The title is compared with its ampersand in place, because QAction keeps the mnemonic mark
    // in its text. With no match the result is null, so the callers assert on it before using the
    // menu.
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

TEST(MainWindowFinish, ClickOnAMenuWhileTheSplashIsUpOpensIt) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    ASSERT_TRUE(knot.app().SplashPhase());
    knot.TakeTrace();
    QMenuBar* bar = knot.frame()->menuBar();
    QMenu* options = MenuTitled(*knot.frame(), "&Options");
    ASSERT_NE(options, nullptr);
    // A click as the window system delivers it, to the frame's window.
    const QPoint at = bar->mapTo(knot.frame(), bar->actionGeometry(options->menuAction()).center());
    // Clicking the QWindow instead of the menu bar widget lets Qt find the widget under the
    // pointer itself, as for a real press. That is why the point was mapped to frame coordinates.
    QTest::mouseClick(knot.frame()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(knot.TakeTrace(), "32791") << "the press ends the splash phase";
    EXPECT_FALSE(knot.app().SplashPhase());
    EXPECT_TRUE(options->isVisible()) << "and opens the menu it was made on";
    // An open popup grabs mouse and keyboard, so it is closed before the frame goes away.
    options->hide();
}

TEST(MainWindowFinish, F10OpensTheFirstMenu) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    QMenu* file = MenuTitled(*knot.frame(), "&File");
    ASSERT_NE(file, nullptr);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    // sendEvent delivers the key to the frame at once, whichever widget has the focus.
    QCoreApplication::sendEvent(knot.frame(), &f10);
    apptest::ProcessEvents();
    EXPECT_TRUE(file->isVisible());
    EXPECT_EQ(knot.frame()->menuBar()->activeAction(), file->menuAction());
    file->hide();
    apptest::ProcessEvents();
    // Shift+F10 is another key.
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::sendEvent(knot.frame(), &shiftF10);
    apptest::ProcessEvents();
    EXPECT_FALSE(file->isVisible());
}

TEST(MainWindowFinish, MainWindowAndDialogsCarryIconTwo) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    const QImage icon(res::FindIcon(2));
    ASSERT_FALSE(icon.isNull());
    // QImage comparison fails on differing formats, so both sides are brought to ARGB32. The
    // resource itself is compared unscaled, so it has to be 32 by 32.
    auto image = [](const QIcon& i) { return i.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); };
    EXPECT_EQ(image(knot.frame()->windowIcon()), icon.convertToFormat(QImage::Format_ARGB32));
    ASSERT_NE(knot.app().Splash().Window(), nullptr);
    EXPECT_EQ(image(knot.app().Splash().Window()->windowIcon()), image(knot.frame()->windowIcon()));
    // A dialog made later, the About box, run modally.
    std::string seen;
    {
        // The hook ends the dialog, which lets the modal command return. If no dialog came up,
        // seen would stay empty and the check below would fail.
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            seen = image(dialog.windowIcon()) == image(knot.frame()->windowIcon()) ? "icon 2" : "another icon";
            dialog.end(fw::IdOk);
        });
        EXPECT_TRUE(knot.frame()->SendCommand(fw::cmd::AppAbout));
    }
    EXPECT_EQ(seen, "icon 2");
}

TEST(MainWindowFinish, NewDocumentKeepsTheFrameWhereItIs) {
    viewtest::MainViewWorld world;
    world.Start();
    ASSERT_TRUE(world.started());
    world.EndSplash();
    fw::FrameWindow& frame = world.frame();
    frame.move(37, 41);
    apptest::ProcessEvents();
    // The position is read back after the events have run, so the baseline is where the frame
    // really ended up, even if that is not 37, 41.
    const QRect before = frame.geometry();
    EXPECT_TRUE(world.Command(fw::cmd::FileNew));
    EXPECT_EQ(wintest::RectText(frame.geometry()), wintest::RectText(before));
}

TEST(MainWindowFinish, StatusPanesUseTheDialogFontAndAnEllipsisOnlyWhenNeeded) {
    viewtest::MainViewWorld world;
    world.Start();
    ASSERT_TRUE(world.started());
    fw::StatusBar* bar = world.frame().GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->font().family().toStdString(), "DejaVu Sans Condensed");
    world.frame().SetMessageText(32788);
    EXPECT_EQ(bar->ShownPaneText(0), "Print the list for today and coming events") << "the prompt fits whole";
    bar->SetPaneText(2, "1234567890");
    const std::string cut = bar->ShownPaneText(2);
    // Sizes are in bytes and the ellipsis takes three in UTF-8, so at most six of the ten digits
    // may remain: 6 + 3 = 9 is below 10. The last three bytes are then compared as one character.
    EXPECT_LT(cut.size(), std::string("1234567890").size());
    EXPECT_EQ(cut.substr(0, 1), "1");
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
}

}  // namespace
