// Tests of help asked for inside a modal dialog: the help window takes the keyboard and the mouse while the dialog stays open.
#include "MainViewTestSupport.h"

#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "ui/CMainView.h"
#include "ui/dialogs/CCalendarDlg.h"
#include "ui/dialogs/CEventDetailDlg.h"
#include "ui/dialogs/CEventEditorDlg.h"
#include "ui/dialogs/CLoadEventsListDlg.h"
#include "ui/dialogs/CMissedAppointmentsDlg.h"
#include "ui/dialogs/CPreferencesDlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

using knot::DayToViewTemplate;
using knot::EditorTemplate;
using knot::EventListTemplate;
using knot::SearchForTemplate;
using knot::YearFinderTemplate;
constexpr int AboutTemplate = 100;

// The help window's push button with this text, or null.
QPushButton* HelpButtonNamed(platform::HelpWindow& help, const QString& text) {
    for (QPushButton* b : help.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Ends a dialog as Escape does.
void Escape(platform::DialogWindow& dialog) { dialog.panel().notify(platform::IdCancel, platform::Notify::Command); }

// What a user found of the help window while the dialog was open.
struct Seen {
    bool dialogOpened = false;
    bool helpShown = false;
    int topicShown = -1;
    bool active = false;             // the help window is the active window
    bool keysInText = false;         // the keyboard is in the topic's text
    int scrollRange = 0;             // how far the topic scrolls in the window
    bool pageDownScrolls = false;    // Page Down, typed at once, scrolls the topic down ...
    bool homeGoesBack = false;       // ... and Home back to its top
    int afterContentsClick = -1;     // a click on its Contents button: the contents topic
    int afterBackClick = -1;         // then one on its Back button: the dialog's topic again
    bool closedByEscape = false;     // Escape typed into it closes the help window ...
    bool dialogStillOpen = false;    // ... and not the dialog
};

// Opens a dialog of knot, asks for its help, and works the help window through the window
// system (as a user's keys and clicks arrive) while the dialog is still running.
Seen HelpFrom(int templateId, const std::function<void(platform::DialogWindow&)>& askHelp,
              const std::function<void(platform::DialogWindow&)>& openNested,
              const std::function<void()>& open) {
    Seen seen;
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        if (dialog.templateId() != templateId) {
            if (openNested) openNested(dialog);
            return;
        }
        seen.dialogOpened = true;
        askHelp(dialog);
        apptest::ProcessEvents();
        platform::HelpWindow* help = platform::ActiveHelpWindow();
        if (help && help->isVisible() && help->windowHandle()) {
            seen.helpShown = true;
            seen.topicShown = help->currentContext();
            seen.active = QApplication::activeWindow() == help;
            QWindow* window = help->windowHandle();
            auto* text = help->findChild<QTextBrowser*>();
            seen.keysInText = text && QApplication::focusWidget() == text;
            if (text) {
                QScrollBar* bar = text->verticalScrollBar();
                seen.scrollRange = bar->maximum();
                QTest::keyClick(window, Qt::Key_PageDown);
                apptest::ProcessEvents();
                seen.pageDownScrolls = bar->value() > 0;
                QTest::keyClick(window, Qt::Key_Home);
                apptest::ProcessEvents();
                seen.homeGoesBack = bar->value() == 0;
            }
            auto clickOn = [&](const char* text) {
                QPushButton* button = HelpButtonNamed(*help, QString::fromUtf8(text));
                if (!button) return -1;
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button->mapTo(help, button->rect().center()));
                apptest::ProcessEvents();
                return help->currentContext();
            };
            seen.afterContentsClick = clickOn("&Contents");
            seen.afterBackClick = clickOn("&Back");
            QTest::keyClick(window, Qt::Key_Escape);
            apptest::ProcessEvents();
            seen.closedByEscape = !help->isVisible();
            seen.dialogStillOpen = dialog.isVisible() && dialog.isRunningModal();
            help->close();
        }
        if (dialog.isRunningModal()) Escape(dialog);
    });
    open();
    apptest::ProcessEvents();
    return seen;
}

TEST(HelpInDialogs, TheHelpWindowTakesKeysAndClicksWhileTheDialogIsOpen) {
    auto click = [](int id) { return [id](platform::DialogWindow& d) { d.panel().click(id); }; };
    // F1 typed where the keyboard is in the dialog, as a user types it.
    auto pressF1 = [](platform::DialogWindow& d) {
        QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &f1);
    };
    struct Case {
        const char* name;
        int templateId;
        int helpButton;           // 0: the dialog has none, only F1
        int topic;
        int command;              // opens the dialog from the main window; 0: at start-up
        int nestedIn = 0;         // the dialog it is opened from, and the button that opens it
        int nestedButton = 0;
    };
    const Case dialogs[] = {
        {"the editor", EditorTemplate, knot::editorctl::HelpButton, 9, knot::viewcmd::EditEvents},
        {"the calendar", knot::CalendarTemplate, 0, 18, knot::viewcmd::ViewCalendar},
        {"the missed appointments", knot::MissedAppointmentsTemplate, knot::missedctl::Help, 8, 0},
        {"the event detail", knot::EventDetailTemplate, knot::detailctl::Help, 5, knot::viewcmd::ShowEvent},
        {"the preferences", knot::PreferencesTemplate, knot::prefctl::Help, 7, knot::viewcmd::Preferences},
        {"the events-list chooser", knot::LoadEventsListTemplate, knot::loadlistctl::Help, 6,
         knot::viewcmd::OpenEventsList},
        {"Day To View", DayToViewTemplate, knot::HelpButton, 11, knot::viewcmd::ViewDifferentDay},
        {"the About box (the main window's topic)", AboutTemplate, 0, 3, fw::cmd::AppAbout},
        {"the Choose list over the editor", EventListTemplate, knot::eventlistctl::HelpButton, 9,
         knot::viewcmd::EditEvents, EditorTemplate, knot::editorctl::ChooseButton},
        {"Search For over the editor", SearchForTemplate, knot::searchforctl::HelpButton, 10,
         knot::viewcmd::EditEvents, EditorTemplate, knot::editorctl::SearchButton},
        {"the Year Finder over the editor", YearFinderTemplate, knot::HelpButton, 9, knot::viewcmd::EditEvents,
         EditorTemplate, knot::editorctl::AgeButton},
    };
    struct Asked {
        const Case* dialog;
        bool byF1;
    };
    std::vector<Asked> cases;
    for (const Case& c : dialogs) {
        cases.push_back({&c, true});
        if (c.helpButton != 0) cases.push_back({&c, false});
    }
    int scrolledTopics = 0;
    for (const Asked& asked : cases) {
        const Case& c = *asked.dialog;
        SCOPED_TRACE(std::string(asked.byF1 ? "F1 in " : "the Help button of ") + c.name);
        MainViewWorld world;
        std::filesystem::copy_file(std::string(KNOT_PROGRAM_DIR) + "KNOT.HLP", world.programDir() + "KNOT.HLP");
        platform::SetHelpHook(nullptr);
        // The last run was on 5 May: the dentist on 7 May is a missed appointment.
        world.Ini("LstMo", "5");
        world.Ini("LstDa", "5");
        world.Ini("LstYe", "1995");
        knot::EventRecord dentist = MakeEvent("Dr. Lee", "Dentist Appointment", knot::Appointment, 7, 5, 1995);
        dentist.MINUTES = 14;
        world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955), dentist});

        std::function<void(platform::DialogWindow&)> nested;
        if (c.nestedIn != 0)
            nested = [&c](platform::DialogWindow& d) {
                if (d.templateId() == c.nestedIn) d.panel().click(c.nestedButton);
                Escape(d);
            };
        else if (c.templateId != knot::MissedAppointmentsTemplate)
            nested = [](platform::DialogWindow& d) {
                if (d.templateId() == knot::MissedAppointmentsTemplate) Escape(d);
            };
        const auto askHelp = asked.byF1 ? std::function<void(platform::DialogWindow&)>(pressF1) : click(c.helpButton);
        const Seen seen = HelpFrom(c.templateId, askHelp, nested, [&] {
            world.Start();
            world.EndSplash();
            if (c.command == 0) return;
            if (c.command == knot::viewcmd::ShowEvent) world.panel().setCurrentIndex(knot::EventListControl, 1);
            world.Command(c.command);
        });
        ASSERT_TRUE(seen.dialogOpened);
        ASSERT_TRUE(seen.helpShown);
        EXPECT_EQ(seen.topicShown, c.topic);
        EXPECT_TRUE(seen.active) << "the help window is the active window";
        EXPECT_TRUE(seen.keysInText) << "the keyboard is in the topic's text";
        if (seen.scrollRange > 0) {
            ++scrolledTopics;
            EXPECT_TRUE(seen.pageDownScrolls) << "Page Down scrolls the topic at once";
            EXPECT_TRUE(seen.homeGoesBack) << "Home goes back to the topic's top";
        }
        EXPECT_EQ(seen.afterContentsClick, 1) << "a click on Contents shows the contents";
        EXPECT_EQ(seen.afterBackClick, c.topic) << "a click on Back goes back to the dialog's topic";
        EXPECT_TRUE(seen.closedByEscape) << "Escape in the help window closes it";
        EXPECT_TRUE(seen.dialogStillOpen) << "the dialog stays open under its help";
    }
    // The editor's and the main window's topics are longer than the window.
    EXPECT_GE(scrolledTopics, 2) << "no topic was long enough to try Page Down on";
}

}  // namespace
