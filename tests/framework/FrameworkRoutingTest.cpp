// Tests of command routing (view, frame, application) and of idle processing that never spins.
#include "framework/Application.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "support/WindowingTestSupport.h"

#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::string gTrace;
void Note(const std::string& what) { gTrace += what + " "; }
fw::CommandHandler Noting(std::string what) {
    return [what](int id) { Note(what + "(" + std::to_string(id) + ")"); };
}

class TraceView : public fw::View {
public:
    TraceView() {
        AddCommands({
            {100, 100, Noting("view")},
            {200, 209, Noting("view-range")},
            {205, 205, Noting("view-later-entry")},  // the range above comes first
        });
    }
};

// A derived view's table is looked up before its base's.
class DerivedTraceView : public TraceView {
public:
    DerivedTraceView() { AddCommands({{206, 206, Noting("derived")}}); }
};

class TraceFrame : public fw::FrameWindow {
public:
    TraceFrame() {
        AddCommands({
            {100, 100, Noting("frame-hidden-by-view")},
            {300, 300, Noting("frame")},
            {310, 319, Noting("frame-range")},
        });
    }
};

class TraceApp : public fw::Application {
public:
    TraceApp() {
        AddCommands({
            {300, 300, Noting("app-hidden-by-frame")},
            {400, 400, Noting("app")},
        });
    }
};

TEST(FrameworkRouting, CommandsRunViewThenFrameThenApplication) {
    wintest::EnsureQt();
    TraceApp app;
    TraceFrame frame;
    auto* view = new DerivedTraceView;
    view->Create(&frame);
    gTrace.clear();
    for (int id : {100, 203, 205, 206, 300, 315, 400, 500}) {
        if (!frame.SendCommand(id)) Note("unhandled(" + std::to_string(id) + ")");
    }
    frame.PostCommand(400);
    Note("posted");
    wintest::Pump();
    EXPECT_EQ(gTrace,
              "view(100) view-range(203) view-range(205) derived(206) frame(300) frame-range(315) app(400) "
              "unhandled(500) posted app(400) ");
}

class IdleApp : public fw::Application {
public:
    bool OnIdle(int count) override {
        counts.push_back(count);
        times.push_back(clock.isValid() ? clock.elapsed() : 0);
        return answer;
    }
    std::vector<int> counts;
    std::vector<qint64> times;  // milliseconds on clock
    QElapsedTimer clock;
    bool answer = true;
};

void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(FrameworkIdle, IdleCallsArePacedByThePauseAndStopUntilInput) {
    wintest::EnsureQt();
    IdleApp app;
    ASSERT_TRUE(app.Start(0, nullptr));
    app.SetIdlePause(std::chrono::milliseconds(25));
    wintest::Pump();
    app.counts.clear();
    app.NoteActivity();

    // Asking again: called again after each pause, counting up; a busy loop would make thousands.
    RunLoopFor(500);
    const std::size_t calls = app.counts.size();
    EXPECT_GE(calls, 5u);
    EXPECT_LE(calls, 500u / 25u + 3u);
    for (std::size_t i = 0; i < calls; ++i) EXPECT_EQ(app.counts[i], static_cast<int>(i));

    // Done: one call, then nothing until input, which counts from 0 again.
    app.answer = false;
    RunLoopFor(60);  // lets the running pause end with a final call
    app.counts.clear();
    app.NoteActivity();
    RunLoopFor(250);
    EXPECT_EQ(app.counts, std::vector<int>{0});
    app.NoteActivity();
    RunLoopFor(100);
    EXPECT_EQ(app.counts, (std::vector<int>{0, 0}));
}

TEST(FrameworkIdle, PausesGrowWhileNoInputComes) {
    wintest::EnsureQt();
    IdleApp app;
    ASSERT_TRUE(app.Start(0, nullptr));
    app.SetIdlePause(std::chrono::milliseconds(10));
    app.SetQuietIdle(std::chrono::milliseconds(100), std::chrono::milliseconds(80));
    wintest::Pump();
    app.times.clear();
    app.clock.start();
    app.NoteActivity();
    RunLoopFor(700);
    // 10 ms apart for the first 100 ms, then 20, 40, 80, 80, ...: about 18 calls, not 70.
    ASSERT_GE(app.times.size(), 8u);
    EXPECT_LE(app.times.size(), 30u);
    const qint64 lastGap = app.times.back() - app.times[app.times.size() - 2];
    EXPECT_GE(lastGap, 70);
    EXPECT_LE(lastGap, 160);

    // Input cuts a long pause short and brings the short pause back.
    app.times.clear();
    app.clock.restart();
    app.NoteActivity();
    RunLoopFor(100);
    ASSERT_GE(app.times.size(), 4u);
    EXPECT_LE(app.times[0], 30) << "the first call after input came late";
    EXPECT_LE(app.times[2] - app.times[1], 40);
    app.answer = false;
    RunLoopFor(100);
}

// The pointer entering or leaving a window is input: after a quiet spell the idle calls start
// again from 0, as after a key.
TEST(FrameworkIdle, ThePointerComingOrGoingIsInput) {
    wintest::EnsureQt();
    IdleApp app;
    ASSERT_TRUE(app.Start(0, nullptr));
    app.SetIdlePause(std::chrono::milliseconds(10));
    app.answer = false;
    QWidget window;
    window.show();
    wintest::Pump();
    RunLoopFor(50);
    for (QEvent::Type type : {QEvent::Enter, QEvent::Leave}) {
        SCOPED_TRACE(type == QEvent::Enter ? "enter" : "leave");
        app.counts.clear();
        RunLoopFor(50);
        EXPECT_TRUE(app.counts.empty()) << "no calls without input";
        QEvent event(type);
        QCoreApplication::sendEvent(&window, &event);
        RunLoopFor(100);
        EXPECT_EQ(app.counts, std::vector<int>{0});
    }
}

}  // namespace
