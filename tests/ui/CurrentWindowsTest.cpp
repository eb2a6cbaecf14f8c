// Tests of windows that show the state as it now is: Big Pictures at once, the calendar from inside the editor.
#include "MainViewTestSupport.h"

#include "core/CalendarDayMap.h"
#include "platform/windowing/DialogWindow.h"
#include "ui/CMainView.h"
#include "ui/dialogs/CCalendarDlg.h"
#include "ui/dialogs/CEventEditorDlg.h"
#include "ui/dialogs/CPreferencesDlg.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <sstream>
#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

constexpr int EditorTemplate = 103;

// Each change of "Big Pictures" shows at once: the pictures of the other size, the lines as high
// as the new pictures need.
TEST(CurrentWindows, BigPicturesTakeEffectWhenPreferencesClose) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
    world.Start();
    world.EndSplash();
    const int largeHeight = world.panel().itemHeight(knot::EventListControl);
    ASSERT_TRUE(world.view().Pictures().IsLarge());
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "checked" : "unchecked");
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            if (dialog.templateId() != knot::PreferencesTemplate) return;
            dialog.panel().setChecked(knot::prefctl::BigPictures, big ? 1 : 0);
            dialog.panel().click(platform::IdOk);
        });
        world.Command(knot::viewcmd::Preferences);
        EXPECT_EQ(world.Ini("PicSz"), big ? "1" : "0");
        EXPECT_EQ(world.view().Pictures().IsLarge(), big);
        const int pictureHeight = world.view().PictureFor(110).Height();
        const int height = world.panel().itemHeight(knot::EventListControl);
        EXPECT_GE(height, pictureHeight);
        if (big)
            EXPECT_EQ(height, largeHeight);
        else
            EXPECT_LT(height, largeHeight) << "small pictures need lower lines";
    }
}

// The calendar asked for from the editor marks the days of the table as the editor left it, not
// of the list built before the editor opened.
TEST(CurrentWindows, TheCalendarFromTheEditorShowsTheTableAsItNowIs) {
    MainViewWorld world;  // Monday 8 May 1995
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 10, 5, 1955)});
    world.Start();
    world.EndSplash();
    ASSERT_EQ(knot::CalendarDayMapState(5, 20, 1995), 0);
    int marked20 = -1, marked10 = -1;
    bool calendarShown = false;
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        if (dialog.templateId() == EditorTemplate) {
            // What the editor writes while it is open: a new event on 20 May.
            knot::AppendEvent(MakeEvent("Ann", "Birthday", knot::Annual, 20, 5, 1960));
            dialog.panel().click(knot::editorctl::CalendarButton);
            dialog.panel().notify(platform::IdCancel, platform::Notify::Command);
        } else if (dialog.templateId() == knot::CalendarTemplate) {
            calendarShown = true;
            marked20 = knot::CalendarDayMapState(5, 20, 1995);
            marked10 = knot::CalendarDayMapState(5, 10, 1995);
            dialog.panel().click(platform::IdOk);
        }
    });
    world.Command(knot::viewcmd::EditEvents);
    ASSERT_TRUE(calendarShown);
    EXPECT_EQ(marked20, 1) << "the event the editor wrote is marked";
    EXPECT_EQ(marked10, 1);
}

// The longest supplied quotation is shown whole on its line, clear of the window's edges.
TEST(CurrentWindows, TheLongestQuotationFitsItsLine) {
    std::string longest;
    std::istringstream lines(testsupport::ReadFile(std::string(KNOT_SOURCE_DIR) + "/resources/quotations.txt"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.size() > longest.size()) longest = line;
    ASSERT_GT(longest.size(), 90u);
    MainViewWorld world;
    world.AddQuotes({longest, "Know thyself. - Inscription at Delphi"});
    world.Start();
    world.EndSplash();
    QWidget* line = world.panel().control(knot::QuotationControl);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(world.panel().text(knot::QuotationControl), longest);
    const QFontMetrics fm(line->font());
    const int margin = QFontMetrics(world.panel().templateFont()).averageCharWidth();
    EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(longest)), line->width() - 2 * margin);
    EXPECT_GE(fm.height(), 9) << "still readable";
}

}  // namespace
