// Tests of the tooltip toolbar: CheckTip through cursor situations, settings, tip font, placement, the tip window and its box styles.
#include "AppTestSupport.h"

#include "core/Settings.h"
#include "framework/DeviceContext.h"
#include "platform/windowing/Resources.h"
#include "platform/windowing/CursorImage.h"
#include "support/WindowingTestSupport.h"
#include "ui/CTipWnd.h"
#include "ui/CToolTipBar.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>

#include <optional>
#include <string>

namespace {

using TipSettings = std::vector<std::pair<std::string, std::string>>;

// knot started on a recording view with settings of its own (sections KNOT and ToolTips), its
// splash window gone and its main window active; the tip bar of its frame.
class TipWorld {
public:
    // If Start fails, the constructor returns early with started() false. Tests should check
    // started() first, because bar() and frame() dereference the main frame without a check.
    explicit TipWorld(const TipSettings& tipSettings = {}) {
        apptest::EnsureQtApplication();
        platform::SetSoundHook([](const std::string&) { return true; });
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
        // The settings must be stored before the program starts, because the bar reads them when
        // it is made.
        for (const auto& [key, value] : tipSettings) platform::WriteProfileText("ToolTips", key, value);
        app_ = std::make_unique<knot::CKnotApp>(
            [this] { return std::make_unique<apptest::RecordingView>(&trace_); }, programDir_.path());
        std::string program = "knot";
        char* argv[] = {program.data(), nullptr};
        started_ = app_->Start(1, argv);
        if (!started_) return;
        fw::InputMessage key;
        key.kind = fw::InputKind::KeyDown;
        key.window = app_->MainFrame();
        app_->PreTranslateMessage(key);  // ends the splash phase
        app_->MainFrame()->activateWindow();
        // activateWindow is only a request to the window system. setActiveWindow makes Qt regard
        // the frame as active, which the tests of tips and focus rely on.
        QApplication::setActiveWindow(app_->MainFrame());
        wintest::Pump();
    }
    // The view factory captures this and hands out the address of trace_, so the object has to
    // stay where it was built.
    TipWorld(const TipWorld&) = delete;
    TipWorld& operator=(const TipWorld&) = delete;
    ~TipWorld() { Finish(); }
    // Ends the run: the frame and its bar go (the bar writes its settings back).
    void Finish() {
        // A test may call Finish itself and the destructor then calls it again; resetting an empty
        // pointer does nothing. After the first call bar() and frame() may no longer be used, but
        // TipSetting still works, because config_ lives on.
        app_.reset();
        wintest::Pump();
    }

    bool started() const { return started_; }
    // The reference is valid until Finish, which destroys the frame and the bar with it.
    knot::CToolTipBar& bar() { return *dynamic_cast<knot::CToolTipBar*>(app_->MainFrame()->GetToolBar()); }
    fw::FrameWindow& frame() { return *app_->MainFrame(); }
    // A key that is not stored reads as "-", so a test can tell it from an empty or zero value.
    std::string TipSetting(const char* key) const { return platform::ReadProfileText("ToolTips", key, "-"); }

    // The centre of the button of command, or of the item at index, on the screen.
    QPoint OnButton(int command) { return OnItem(bar().CommandToIndex(command)); }
    QPoint OnItem(int index) { return bar().mapToGlobal(bar().ItemRect(index).center()); }

    // The tip on screen after the queued closes have run: its text, or "" for none.
    std::string TipOnScreen() {
        wintest::Pump();
        knot::CTipWnd* tip = bar().TipWindow();
        return tip && tip->isVisible() ? tip->Text() : std::string();
    }

private:
    // These members are declared before app_ and so outlive it: the bar writes its settings back
    // while the program goes, and that must still land in the temporary configuration. The view's
    // trace_ has to outlive app_ too.
    testsupport::ScopedProcessState state_;
    testsupport::ScopedConfigHome config_;
    testsupport::TempDir programDir_;
    std::string trace_;
    std::unique_ptr<knot::CKnotApp> app_;
    bool started_ = false;
};

// How the cursor stands for one pass of CheckTip.
enum class Where { OutsideBar, Gap, Button, ButtonHeld, MainDisabled };

// One step of a scenario. The bar remembers its wait and its current button between passes, so the
// expected values of a pass depend on the ones before it, and passes can't be reordered or dropped
// on their own.
struct Pass {
    const char* name;
    Where where;
    int command;          // the button for Button and ButtonHeld
    std::uint32_t tick;   // the system tick count of the pass
    bool callAgain;
    const char* prompt;   // the status line after the pass
    const char* tip;      // the tip on screen after the pass, "" for none
};

constexpr const char* Idle = "F1=Help, F2=Calendar";
constexpr const char* PrintPrompt = "Print the list for today and coming events";
constexpr const char* AboutPrompt = "Show the program's version and what this computer has free";

// Each pass sets the tick count, the state of the frame and the cursor, lets the queued events
// run, and then calls CheckTip exactly once. The checks follow in that order because TipOnScreen
// pumps events itself. At the end the frame is enabled and the real tick count is back.
void RunPasses(TipWorld& world, const std::vector<Pass>& passes) {
    knot::CToolTipBar& bar = world.bar();
    // The gap between View a Different Day and Print Today's List.
    const int separator = bar.CommandToIndex(32788) - 1;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        platform::SetTickCountForTesting(pass.tick);
        world.frame().setEnabled(pass.where != Where::MainDisabled);
        switch (pass.where) {
        case Where::OutsideBar: QCursor::setPos(world.frame().mapToGlobal(QPoint(5, world.frame().height() - 5))); break;
        case Where::Gap: QCursor::setPos(world.OnItem(separator)); break;
        case Where::Button:
        case Where::ButtonHeld:
        // The three situations put the cursor on the same spot. They differ in the pressed button
        // or the disabled frame alone, so a missing tip can't be blamed on the position.
        case Where::MainDisabled: QCursor::setPos(world.OnButton(pass.command)); break;
        }
        wintest::Pump();
        if (pass.where == Where::ButtonHeld) {
            const QPoint at = bar.mapFromGlobal(QCursor::pos());
            // sendEvent delivers the press at once, so the bar already holds the button down when
            // CheckTip runs below.
            QMouseEvent press(QEvent::MouseButtonPress, at, QCursor::pos(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &press);
        }
        EXPECT_EQ(bar.CheckTip(), pass.callAgain);
        EXPECT_EQ(world.frame().GetMessageText(), pass.prompt);
        EXPECT_EQ(world.TipOnScreen(), pass.tip);
        if (pass.where == Where::ButtonHeld) {
            const QPoint at = bar.mapFromGlobal(QCursor::pos());
            // Released away from the button, so that it sends no command.
            QMouseEvent release(QEvent::MouseButtonRelease, at + QPoint(0, 500), QCursor::pos(), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &release);
        }
    }
    world.frame().setEnabled(true);
    platform::SetTickCountForTesting(std::nullopt);
}

// Wait has its default of 500 here and must be exceeded: a wait begun at 1000 is not over at 1500,
// but is at 1501. A gap inside the bar keeps the elapsed wait, so the next button needs just one
// more pass (1620, then 1630). Leaving the bar drops it: back at 5000, the bar is still waiting at
// 5400.
TEST(ToolTipBar, CheckTipWaitsShowsReplacesAndHides) {
    TipWorld world;
    ASSERT_TRUE(world.started());
    ASSERT_TRUE(QApplication::activeWindow() == &world.frame());
    RunPasses(world, {
        {"outside the bar", Where::OutsideBar, 0, 1000, false, Idle, ""},
        {"a button: the wait starts", Where::Button, 32788, 1000, true, Idle, ""},
        {"resting 500 ms is not yet enough", Where::Button, 32788, 1500, true, Idle, ""},
        {"after more than Wait: prompt and tip", Where::Button, 32788, 1501, true, PrintPrompt, "Print Today's List"},
        {"the same button: done, the tip stays", Where::Button, 32788, 1600, false, PrintPrompt, "Print Today's List"},
        {"a gap after a tip", Where::Gap, 0, 1610, false, Idle, ""},
        {"the next button after the gap starts a wait that is over", Where::Button, 57669, 1620, true, Idle, ""},
        {"and shows at the next pass", Where::Button, 57669, 1630, true, "Help", "Help"},
        {"a neighbour at once: the old tip goes", Where::Button, 57664, 1640, true, Idle, ""},
        {"the neighbour's tip", Where::Button, 57664, 1650, true, AboutPrompt, "About Knot"},
        {"out of the bar", Where::OutsideBar, 0, 1660, false, Idle, ""},
        {"back on a button: a new full wait", Where::Button, 32788, 5000, true, Idle, ""},
        {"still waiting", Where::Button, 32788, 5400, true, Idle, ""},
        {"the button held hides everything", Where::ButtonHeld, 32788, 6000, false, PrintPrompt, ""},
        {"released: the wait starts again", Where::Button, 32788, 6100, true, Idle, ""},
        {"a disabled main window", Where::MainDisabled, 32788, 9000, false, Idle, ""},
    });
}

// All passes have the same tick, so no time goes by: without tips the prompt needs a second pass,
// but no wait. CheckTip then returns false, as there is no tip left to follow.
TEST(ToolTipBar, FlyByWithoutTipsFollowsTheCursorAtOnce) {
    TipWorld world(TipSettings{{"Tips", "0"}});
    RunPasses(world, {
        {"a button: the wait starts", Where::Button, 32788, 1000, true, Idle, ""},
        {"the prompt at the next pass, no tip", Where::Button, 32788, 1000, false, PrintPrompt, ""},
        {"the neighbour", Where::Button, 32793, 1000, true, Idle, ""},
        {"its prompt", Where::Button, 32793, 1000, false, "View a day other than today.", ""},
    });
}

// The second pass comes 8000 ms after the first, far beyond any default wait, so it is the
// settings and not the time that keep prompt and tip away.
TEST(ToolTipBar, BothOffDoesNothing) {
    TipWorld world(TipSettings{{"Tips", "0"}, {"FlyBy", "0"}});
    RunPasses(world, {
        {"a button", Where::Button, 32788, 1000, false, Idle, ""},
        {"long after", Where::Button, 32788, 9000, false, Idle, ""},
    });
}

TEST(ToolTipBar, TipIsAToolWindowThatTakesNoFocusAndGoesWithTheMainWindow) {
    TipWorld world;
    knot::CToolTipBar& bar = world.bar();
    // The first CheckTip starts the wait at 1000, the second comes 1000 ms later and so exceeds
    // the default 500. The test tick count is dropped again before the tip is read.
    auto showTip = [&] {
        QCursor::setPos(world.OnButton(32788));
        platform::SetTickCountForTesting(1000);
        bar.CheckTip();
        platform::SetTickCountForTesting(2000);
        bar.CheckTip();
        platform::SetTickCountForTesting(std::nullopt);
        return world.TipOnScreen();
    };
    // An assertion and not an expectation, because the lines below dereference the tip window.
    ASSERT_EQ(showTip(), "Print Today's List");
    knot::CTipWnd* tip = bar.TipWindow();
    EXPECT_TRUE(tip->isWindow());
    EXPECT_TRUE(tip->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(tip->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(tip->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(tip->objectName().toStdString(), bar.TipClass());
    EXPECT_EQ(QApplication::activeWindow(), &world.frame()) << "the main window keeps the keyboard";
    // Below the cursor, and never reaching past the right edge of the screen.
    EXPECT_GT(tip->geometry().top(), QCursor::pos().y());
    EXPECT_EQ(tip->geometry().left(), QCursor::pos().x());

    // The event is sent straight to the frame, without another window becoming active. The frame
    // is made active again further down, so that the second tip starts from the same state as the
    // first.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&world.frame(), &deactivate);
    EXPECT_EQ(world.TipOnScreen(), "") << "deactivated";
    EXPECT_EQ(world.frame().GetMessageText(), Idle);

    QApplication::setActiveWindow(&world.frame());
    ASSERT_EQ(showTip(), "Print Today's List");
    world.frame().showMinimized();
    EXPECT_EQ(world.TipOnScreen(), "") << "minimised";
    world.frame().showNormal();
}

// Strings of commands on no menu, for the tip text rules.
const res::RegisterStrings kTipStrings({
    {39981, "Print the list (Print Today) on the printer"},
    {39982, "Open(an events list"},
    {39983, "Supercalifragilisticexpialidocious-and-then-some more"},
    {39984, "(A name in brackets that runs on much too long) here"},
});

// The rules are tried on menu texts and on plain strings. The limit of 31 characters holds for a
// single word as well as for words in brackets: the first word of 39983 has 48 characters and
// loses its last 17. 39985 is missing from kTipStrings and gives the fixed text.
TEST(ToolTipBar, TipTextComesFromTheMenuOrTheString) {
    TipWorld world;
    ASSERT_TRUE(world.started());
    struct Case {
        int command;
        const char* tip;
    } cases[] = {
        {57664, "About Knot"},             // "&About Knot...": without '&', cut at "..."
        {32790, "Open an Events List."},   // a single full stop stays
        {57665, "Exit"},
        {57669, "Help"},                   // on no menu: the first word of its string
        {39981, "Print Today"},            // the words in brackets
        {39982, "an events list"},         // an opening bracket without its closing one
        {39983, "Supercalifragilisticexpialidoci"},  // at most 31 characters
        {39984, "A name in brackets that runs on"},
        {39985, "Not Defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(world.bar().TipText(c.command), c.tip);
    }
}

// A missing key takes its default, but a stored text that is no number, such as "soon", counts as
// 0. Wait is limited to 0 to 65535: 70000 becomes 65535 and -5 becomes 0. Any switch other than 0
// is written back as 1. The stored box style 9 comes back as 1, since the frame sets its own style
// after the bar has read the setting.
TEST(ToolTipBar, SettingsAreReadAtTheStartAndWrittenBackAtTheEnd) {
    struct Case {
        const char* name;
        TipSettings stored;
        const char* effect;   // flyBy tips wait systemFont
        const char* written;  // FlyBy Tips BoxStyle Wait Display SystemFont after the run
    } cases[] = {
        {"no section", {}, "1 1 500 0", "1 1 1 500 1 0"},
        {"all off", {{"FlyBy", "0"}, {"Tips", "0"}, {"Display", "0"}, {"SystemFont", "0"}, {"Wait", "0"}},
         "0 0 0 0", "0 0 1 0 0 0"},
        {"long wait beyond 16 bits", {{"Wait", "70000"}}, "1 1 65535 0", "1 1 1 65535 1 0"},
        {"negative wait", {{"Wait", "-5"}}, "1 1 0 0", "1 1 1 0 1 0"},
        {"odd switches and box style", {{"FlyBy", "7"}, {"SystemFont", "2"}, {"BoxStyle", "9"}, {"Wait", "soon"}},
         "1 1 0 1", "1 1 1 0 1 1"},
    };
    // The order of the keys must match the order of the numbers in the written strings of the
    // cases.
    const char* keys[] = {"FlyBy", "Tips", "BoxStyle", "Wait", "Display", "SystemFont"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipWorld world(c.stored);
        ASSERT_TRUE(world.started());
        knot::CToolTipBar& bar = world.bar();
        const std::string effect = std::to_string(bar.FlyByOn()) + " " + std::to_string(bar.TipsOn()) + " " +
                                   std::to_string(bar.Wait()) + " " + std::to_string(bar.SystemFontFace());
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(bar.BoxStyle(), knot::TipBoxRounded) << "the frame sets rounded tips";
        // The bar writes its settings when it is destroyed, so they can be read only after this
        // call. The reference bar is dangling from here on.
        world.Finish();
        std::string written;
        for (const char* key : keys) written += (written.empty() ? "" : " ") + world.TipSetting(key);
        EXPECT_EQ(written, c.written);
    }
}

// The bar stands on a plain frame here, without the program's main frame that would set rounded
// tips. That is how the stored 9 survives until the bar goes and writes it back; only
// EffectiveStyle maps it to the rectangle.
TEST(ToolTipBar, BoxStyleOutsideItsRangeIsKeptAndDrawsAsARectangle) {
    wintest::EnsureQt();
    testsupport::ScopedConfigHome config;
    platform::WriteProfileText("ToolTips", "BoxStyle", "9");
    {
        fw::FrameWindow frame;
        knot::CToolTipBar bar(&frame);
        EXPECT_EQ(bar.BoxStyle(), 9);
        EXPECT_EQ(knot::CTipWnd::EffectiveStyle(bar.BoxStyle()), knot::TipBoxRectangle);
    }
    EXPECT_EQ(platform::ReadProfileText("ToolTips", "BoxStyle", "-"), "9");
}

TEST(ToolTipBar, TipFontIsTheSystemFontSmallerInTheDialogFace) {
    struct Case {
        const char* name;
        const char* systemFont;
        const char* family;
    } cases[] = {
        {"dialog face", "0", "DejaVu Sans Condensed"},
        {"system face kept", "1", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::EnsureQt();
        testsupport::ScopedConfigHome config;
        platform::WriteProfileText("ToolTips", "SystemFont", c.systemFont);
        fw::FrameWindow frame;
        // Declared after the frame it is given, the bar is destroyed before it.
        knot::CToolTipBar bar(&frame);
        ASSERT_TRUE(bar.TipFont().has_value());
        EXPECT_EQ(bar.TipFont()->family().toStdString(), c.family);
        // The SystemFont setting changes the family alone; in both cases the tip font is two
        // pixels smaller than the system font and of normal weight.
        EXPECT_EQ(bar.TipFont()->pixelSize(), fw::SystemFont().pixelSize() - 2);
        EXPECT_EQ(bar.TipFont()->weight(), QFont::Normal);
    }
}

// Below the cursor, the tip starts after the 19 visible rows: 100 + 19 = 119. Cursor row 717 gives
// 736 and still fits; row 730 would give 749, so the tip goes above the button's top edge at 720
// instead. With 13 passed in, it is raised by 18, by 5 more for the panel style and by 2 more for
// the system face, which makes 25 for both. The column stays that of the cursor.
TEST(ToolTipBar, TipIsPlacedBelowTheVisibleCursorOrAboveTheButton) {
    const QRect screen(0, 0, 1024, 768);
    const platform::CursorExtent arrow{19, 32, true};
    struct Case {
        const char* name;
        QPoint cursor;
        QRect item;
        int style;
        bool systemFace;
        QPoint expected;
    } cases[] = {
        {"below the visible rows of the cursor", {100, 100}, {90, 90, 23, 22}, 1, false, {100, 119}},
        {"near the bottom: above the button", {100, 730}, {90, 720, 23, 22}, 1, false, {100, 720 - 18}},
        {"above, panel style", {100, 730}, {90, 720, 23, 22}, 2, false, {100, 720 - 23}},
        {"above, system face", {100, 730}, {90, 720, 23, 22}, 0, true, {100, 720 - 20}},
        {"above, panel and system face", {100, 730}, {90, 720, 23, 22}, 2, true, {100, 720 - 25}},
        {"just fits above the bottom", {100, 717}, {90, 710, 23, 22}, 1, false, {100, 736}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(knot::CToolTipBar::PlaceTip(c.cursor, arrow, c.item, screen, 13, c.style, c.systemFace), c.expected);
    }
    // Near the right edge the tip ends 6 pixels before it.
    EXPECT_EQ(knot::CTipWnd::KeepOnScreen({1000, 50}, {60, 20}, screen), QPoint(958, 50));
    // The limit itself: 958 + 60 = 1018, exactly 6 before the right edge at 1024, so the tip is
    // not moved.
    EXPECT_EQ(knot::CTipWnd::KeepOnScreen({958, 50}, {60, 20}, screen), QPoint(958, 50));
    EXPECT_EQ(knot::CTipWnd::KeepOnScreen({100, 50}, {60, 20}, screen), QPoint(100, 50));
}

// The count runs from the hot spot to the last visible row, with empty rows between included. The
// arrow fills rows 0 to 16, leaves 17 empty and has its last pixel in row 18: that gives 19 rows
// from hot spot 0 and 15 from 4. From 22 the result is 0, not a negative number.
TEST(ToolTipBar, VisibleCursorRowsAreCountedFromTheHotSpot) {
    QImage arrow(16, 24, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without this fill leftover memory could count as
    // visible rows.
    arrow.fill(Qt::transparent);
    for (int y = 0; y < 17; ++y) arrow.setPixel(y / 4, y, qRgba(0, 0, 0, 255));
    arrow.setPixel(3, 18, qRgba(0, 0, 0, 1));  // a faint pixel counts as visible
    QImage empty(16, 16, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    struct Case {
        const char* name;
        const QImage* image;
        int hotY;
        int rows;
    } cases[] = {
        {"hot spot at the top", &arrow, 0, 19},
        {"hot spot lower", &arrow, 4, 15},
        {"hot spot below every visible row", &arrow, 22, 0},
        {"nothing visible", &empty, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::VisibleRowsBelow(*c.image, c.hotY), c.rows);
    }
}

// A tip of 14 x 10 pixels drawn without text over a background of 'b'.
std::string DrawnBox(int style) {
    wintest::EnsureQt();
    QImage image(14, 10, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    {
        // The inner block ends the device context before the image is read, so the drawing is
        // complete by then.
        fw::DeviceContext dc(image);
        knot::CTipWnd::Paint(dc, image.rect(), style, "", fw::SystemFont());
    }
    // Each colour becomes the letter at the same place in the last string: b background, K black,
    // Y yellow, g light grey, W white, s dark grey. Every row ends with a line break.
    return wintest::PixelText(image, {0x008000, 0x000000, 0xFFFF80, 0xC0C0C0, 0xFFFFFF, 0x808080}, "bKYgWs");
}

TEST(ToolTipBar, ThreeBoxStylesAreDrawn) {
    struct Case {
        const char* name;
        int style;
        const char* pixels;
    } cases[] = {
        {"rectangle", 0,
         "KKKKKKKKKKKKKK\nKYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\n"
         "KYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\nKYYYYYYYYYYYYK\nKKKKKKKKKKKKKK\n"},
        {"any other style is a rectangle", 9, nullptr},
        {"panel", 2,
         // margin, black frame, raised bevel, face, sunken bevel, grey inside
         "bbbbbbbbbbbbbb\nbKKKKKKKKKKKKb\nbKWWWWWWWWWsKb\nbKWggggggggsKb\nbKWgsssssWgsKb\n"
         "bKWgWWWWWWgsKb\nbKWggggggggsKb\nbKssssssssssKb\nbKKKKKKKKKKKKb\nbbbbbbbbbbbbbb\n"},
    };
    const std::string rectangle = DrawnBox(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drawn = DrawnBox(c.style);
        // A case without pixels has to look exactly like style 0, which was drawn before the loop.
        if (c.pixels == nullptr)
            EXPECT_EQ(drawn, rectangle);
        else
            EXPECT_EQ(drawn, c.pixels);
    }
    // The rounded box: its corners are left to the background, its edges are black and it is
    // yellow inside.
    const std::string rounded = DrawnBox(1);
    EXPECT_EQ(rounded.substr(0, 1), "b");
    EXPECT_EQ(rounded.substr(13, 1), "b");
    // A row takes 15 characters, 14 pixels and the line break. So 15 * 5 + 0 = 75 is the left edge
    // of the sixth row, and 75 + 7 = 82 lies in the middle of the box.
    EXPECT_EQ(rounded.substr(15 * 5 + 0, 1), "K");
    EXPECT_EQ(rounded.substr(15 * 5 + 7, 1), "Y");
    // A "?" would mean a colour outside the six given, such as a blended pixel along a smoothed
    // corner.
    EXPECT_EQ(rounded.find('?'), std::string::npos) << rounded;
}

TEST(ToolTipBar, TipTextIsDrawnCentredInBlack) {
    wintest::EnsureQt();
    const QFont font = fw::SystemFont();
    // The image has exactly the size the tip asks for, so uneven gaps beside the text would come
    // from the drawing and not from spare room.
    const QSize size = knot::CTipWnd::TipSize("Help", font, 0);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        fw::DeviceContext dc(image);
        knot::CTipWnd::Paint(dc, image.rect(), 0, "Help", font);
    }
    // Dark pixels inside the outline, balanced around the middle.
    int left = size.width(), right = -1;
    // Two pixels on each side are left out, so that the black outline is not taken for text. The
    // yellow inside has a grey value far above 100 and is not counted either.
    for (int y = 2; y < size.height() - 2; ++y)
        for (int x = 2; x < size.width() - 2; ++x)
            if (qGray(image.pixel(x, y)) < 100) left = std::min(left, x), right = std::max(right, x);
    // Without any dark pixel, left keeps the width and right keeps -1, so this fails before the
    // balance below is worked out from meaningless values.
    ASSERT_GE(right, left) << "no text drawn";
    // Compares the free columns on both sides of the text. With a width of 40, left 5 and right
    // 33, they are 5 and 6, a difference of 1. Some slack is needed because letters do not fill
    // their advance width evenly.
    EXPECT_LE(std::abs((left - 0) - (size.width() - 1 - right)), 4 + QFontMetrics(font).horizontalAdvance('1'));
    // The panel style is 6 pixels wider and higher than the others.
    EXPECT_EQ(knot::CTipWnd::TipSize("Help", font, 2), size + QSize(6, 6));
    // The rounded style needs no more room than the rectangle; only the panel's bevels add to the
    // size.
    EXPECT_EQ(knot::CTipWnd::TipSize("Help", font, 1), size);
}

}  // namespace
