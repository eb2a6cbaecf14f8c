// Shared pieces of the application and frame tests: a Qt application, a recording view, a started knot.
#pragma once

#include "framework/Application.h"
#include "framework/FormView.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/SoundPlayer.h"
#include "storage/EventsFiles.h"
#include "support/TestSupport.h"
#include "ui/CKnotApp.h"
#include "ui/CMainFrame.h"
#include "support/WindowingTestSupport.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace apptest {

// Lines of section KNOT of KNOT.INI, as key and value.
using Ini = std::vector<std::pair<std::string, std::string>>;

// The Qt application of the test process, made once and kept.
inline void EnsureQtApplication() { wintest::EnsureQt(); }

// A view that records the commands the application sends to the main window, in order, as
// "200 201 32791 ...", and its initial updates as "init".
class RecordingView : public fw::View {
public:
    explicit RecordingView(std::string* trace) : trace_(trace) {
        fw::CommandMap map;
        for (int id : {200, 201, 202, 32791})
            map.push_back({id, id, [this](int command) { Note(std::to_string(command)); }});
        AddCommands(std::move(map));
    }
    // Sizes the frame to a form of its own, as the main view does.
    void OnInitialUpdate() override {
        Note("init");
        if (GetParentFrame() != nullptr) GetParentFrame()->SizeClientTo(QSize(400, 240));
    }

private:
    void Note(const std::string& what) {
        if (!trace_->empty()) *trace_ += ' ';
        *trace_ += what;
    }
    std::string* trace_;
};

// Runs the events of the queue (posted commands).
inline void ProcessEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// knot started (InitInstance, without the message loop) with a temporary program directory and
// KNOT.INI, a recording view, and the tick count and (when given) the clock fixed for the start.
class StartedKnot {
public:
    // ini: lines written into section KNOT of KNOT.INI before the start, as key=value.
    explicit StartedKnot(Ini ini = {}, std::string commandLine = {}, std::uint32_t tick = 1000,
                         std::optional<platform::LocalTime> now = std::nullopt)
        : commandLine_(std::move(commandLine)) {
        EnsureQtApplication();
        if (now) platform::SetClockForTesting(*now);
        platform::SetSoundHook([](const std::string&) { return true; });
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
        platform::SetTickCountForTesting(tick);
        for (const auto& [key, value] : ini) platform::WriteProfileText(platform::KnotSection, key, value);
        app_ = std::make_unique<knot::CKnotApp>(
            [this] { return std::make_unique<RecordingView>(&trace_); }, programDir_.path());
        std::string program = "knot";
        std::vector<char*> argv{program.data()};
        if (!commandLine_.empty()) argv.push_back(commandLine_.data());
        argv.push_back(nullptr);
        started_ = app_->Start(static_cast<int>(argv.size()) - 1, argv.data());
    }
    ~StartedKnot() {
        app_.reset();
        ProcessEvents();
    }

    bool started() const { return started_; }
    knot::CKnotApp& app() { return *app_; }
    fw::FrameWindow* frame() { return app_->MainFrame(); }
    knot::CMainFrame* mainFrame() { return dynamic_cast<knot::CMainFrame*>(app_->MainFrame()); }
    // The commands the view received since the start (or the last TakeTrace), then cleared.
    std::string TakeTrace() {
        ProcessEvents();
        std::string t = trace_;
        trace_.clear();
        return t;
    }
    const std::string& programDir() const { return programDir_.path(); }
    std::string ini(const std::string& key) {
        return platform::ReadProfileText(platform::KnotSection, key, "<none>");
    }

private:
    testsupport::ScopedProcessState state_;
    testsupport::ScopedConfigHome config_;
    testsupport::TempDir programDir_;
    std::string commandLine_;
    std::string trace_;
    std::unique_ptr<knot::CKnotApp> app_;
    bool started_ = false;
};

}  // namespace apptest
