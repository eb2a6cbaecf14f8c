// Shared pieces of the main view tests: knot started on a real events table, grabbed list lines.
#pragma once

#include "support/EventFixtures.h"
#include "AppTestSupport.h"

#include "core/ComingList.h"
#include "core/EventRecord.h"
#include "framework/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/SoundPlayer.h"
#include "resources/Images.h"
#include "storage/EventsFiles.h"
#include "storage/Table.h"
#include "support/TestSupport.h"
#include "ui/CKnotApp.h"
#include "ui/CMainView.h"
#include "ui/SelectedLine.h"
#include "ui/dialogs/CMissedAppointmentsDlg.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace viewtest {

// Monday, 8 May 1995, 09:41.
inline platform::LocalTime Monday0941() { return platform::LocalTime{1995, 5, 8, 9, 41, 0}; }

inline knot::EventRecord MakeEvent(const std::string& name, const std::string& event, double type,
                                   double day, double month, double startYear = 0) {
    return testsupport::EventRow(name, event, type, day, month, 0, 0, startYear);
}

inline std::string Rgb(QRgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return text;
}

// A temporary program directory and KNOT.INI, the clock fixed, message boxes answered with OK
// and recorded, sounds and help recorded instead of played. Tables are made before Start().
class MainViewWorld {
public:
    explicit MainViewWorld(platform::LocalTime now = Monday0941()) {
        apptest::EnsureQtApplication();
        platform::SetClockForTesting(now);
        platform::SetSoundHook([](const std::string&) { return true; });
        platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdOk; });
        // Missed appointments offered at the end of the splash phase are left for later, unless
        // a test drives the dialog with a hook of its own.
        platform::SetModalDialogHook([](platform::DialogWindow& dialog) {
            if (dialog.templateId() == knot::MissedAppointmentsTemplate) dialog.panel().click(platform::IdCancel);
        });
        knot::SetProgramDirectory(dir_.path());
    }
    ~MainViewWorld() { Close(); }
    MainViewWorld(const MainViewWorld&) = delete;
    MainViewWorld& operator=(const MainViewWorld&) = delete;

    const std::string& programDir() const { return dir_.path(); }
    void Ini(const std::string& key, const std::string& value) {
        platform::WriteProfileText(platform::KnotSection, key, value);
    }
    std::string Ini(const std::string& key) const {
        return platform::ReadProfileText(platform::KnotSection, key, "<none>");
    }

    // Appends events to the current events table KNOTAN (made when missing).
    void AddEvents(const std::vector<knot::EventRecord>& events) {
        knot::CreateEventsTable("KNOTAN");
        for (knot::EventRecord r : events) {
            const int n = knot::AppendEvent().number;
            ASSERT_GT(n, 0);
            ASSERT_EQ(knot::WriteEvent(n, r, nullptr), 1);
        }
    }
    // Writes the quotations table KNOTQ.
    void AddQuotes(const std::vector<std::string>& quotes) {
        const std::string path = dir_.path() + "KNOTQ";
        ASSERT_TRUE(knot::Table::Create(path, {knot::FieldSpec{"QUOTE", 'C', 100, 0}}));
        knot::Table h = knot::Table::Open(path);
        ASSERT_TRUE(h.IsOpen());
        std::vector<knot::TableRow> rows;
        for (const std::string& q : quotes) {
            knot::TableRow row(1);
            row[0].text = q;
            rows.push_back(row);
        }
        ASSERT_TRUE(h.Append(rows));
    }

    // Starts knot (the application object with the main view) without its message loop.
    // makeView: the main view class (a derived one may watch what it does).
    knot::CMainView& Start(knot::CKnotApp::ViewFactory makeView = nullptr) {
        if (!makeView) makeView = [] { return std::make_unique<knot::CMainView>(); };
        app_ = std::make_unique<knot::CKnotApp>(std::move(makeView), dir_.path());
        std::string program = "knot";
        char* argv[] = {program.data(), nullptr};
        started_ = app_->Start(1, argv);
        apptest::ProcessEvents();
        return view();
    }
    bool started() const { return started_; }
    knot::CMainView& view() {
        return *dynamic_cast<knot::CMainView*>(app_->MainFrame()->GetActiveView());
    }
    platform::ControlPanel& panel() { return *view().Panel(); }
    fw::FrameWindow& frame() { return *app_->MainFrame(); }
    // A command as the menu sends it, routed view, frame, application.
    bool Command(int id) {
        const bool handled = frame().SendCommand(id);
        apptest::ProcessEvents();
        return handled;
    }
    // A key press while the splash window is up ends the splash phase (StartupActions follow).
    void EndSplash() {
        if (!app_ || !app_->SplashPhase() || !app_->MainFrame()) return;
        fw::InputMessage message;
        message.kind = fw::InputKind::KeyDown;
        message.key = Qt::Key_Space;
        message.target = app_->MainFrame();
        message.window = app_->MainFrame();
        app_->PreTranslateMessage(message);
        apptest::ProcessEvents();
    }
    // Closes the main window after the splash phase: the view's destruction runs the end of
    // the run.
    void Close() {
        if (!app_) return;
        EndSplash();
        if (app_->MainFrame()) app_->CloseMainFrame();
        apptest::ProcessEvents();
        app_.reset();
        apptest::ProcessEvents();
    }

    // Messages shown so far, one "caption | icon | buttons | text -> answer" per line.
    std::string Messages() const {
        std::string out;
        for (const auto& m : platform::ShownMessages()) out += platform::DescribeMessage(m) + "\n";
        return out;
    }

    // The list's visible area as drawn now, and the rectangle of a line in it.
    QImage ListImage() {
        QWidget* list = panel().control(knot::EventListControl);
        auto* area = qobject_cast<QAbstractScrollArea*>(list);
        QWidget* viewport = area ? area->viewport() : list;
        return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect LineRect(int index) { return panel().itemRect(knot::EventListControl, index); }

private:
    testsupport::ScopedProcessState state_;
    testsupport::ScopedConfigHome config_;
    testsupport::TempDir dir_;
    std::unique_ptr<knot::CKnotApp> app_;
    bool started_ = false;
};

// A bitmap resource as loaded by the framework.
inline fw::Bitmap LoadBitmapResource(int id) {
    fw::Bitmap b;
    b.LoadXpmData(res::FindBitmap(id));
    return b;
}

}  // namespace viewtest
