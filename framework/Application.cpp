// The application object: start-up, the loop's idle processing, input pre-translation, standard settings.
#include "framework/Application.h"

#include "framework/Commands.h"
#include "framework/DocTemplate.h"
#include "framework/FrameWindow.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/windowing/Appearance.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/FileDialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <optional>

namespace fw {

namespace {
Application* TheApplication = nullptr;
constexpr const char* RecentSection = "Recent File List";
constexpr const char* SettingsSection = "Settings";
}  // namespace

// Runs the application's idle handler when the event queue has run dry, and watches input.
//
// States: armed (input came since the last idle call that answered false), a call scheduled, or
// a pause running between calls that answered true. The dispatcher's aboutToBlock tells that the
// queue is empty; from there one zero-time call is scheduled. A true answer starts the pause
// timer, whose timeout makes the next call; a false answer waits for input.
//
// A program left alone (no input for 5 s) keeps being called, but the pause doubles at each
// call up to 1 s, so that a handler that always asks again (a clock shown to the
// minute) costs next to nothing while nobody uses the program.
class IdleEngine : public QObject {
public:
    explicit IdleEngine(Application& app) : app_(app) {
        pause_.setSingleShot(true);
        pause_.setInterval(50);
        sinceActivity_.start();
        connect(&pause_, &QTimer::timeout, this, [this] { run(); });
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { queueEmpty(); });
        qApp->installEventFilter(this);
    }
    ~IdleEngine() override {
        if (qApp) qApp->removeEventFilter(this);
    }

    void activity() {
        count_ = 0;
        armed_ = true;
        sinceActivity_.start();
        // A long pause running now is cut short (a running timer restarts with the interval).
        if (pause_.interval() != basePause_) pause_.setInterval(basePause_);
    }
    void setPause(std::chrono::milliseconds pause) {
        basePause_ = static_cast<int>(std::clamp<long long>(pause.count(), 1, 60000));
        pause_.setInterval(basePause_);
    }
    std::chrono::milliseconds pause() const { return std::chrono::milliseconds(basePause_); }
    void setQuiet(std::chrono::milliseconds after, std::chrono::milliseconds longest) {
        quietAfter_ = std::max<long long>(0, after.count());
        longestPause_ = static_cast<int>(std::clamp<long long>(longest.count(), 1, 60000));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return app_.filterEvent(watched, event); }

private:
    void queueEmpty() {
        if (!armed_ || scheduled_ || running_ || pause_.isActive()) return;
        if (QApplication::activeModalWidget()) return;  // resumed by the input that ends it
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            run();
        });
    }

    void run() {
        if (running_) return;
        if (QApplication::activeModalWidget()) {
            armed_ = true;
            return;
        }
        running_ = true;
        armed_ = false;
        bool more = app_.OnIdle(count_++);
        running_ = false;
        if (!more) return;
        int next = basePause_;
        if (sinceActivity_.elapsed() >= quietAfter_)
            next = std::min(std::max(longestPause_, basePause_), std::max(basePause_, pause_.interval() * 2));
        pause_.setInterval(next);
        pause_.start();
    }

    Application& app_;
    QTimer pause_;
    int basePause_ = 50;
    long long quietAfter_ = 5000;  // milliseconds without input before the pauses grow
    int longestPause_ = 1000;
    QElapsedTimer sinceActivity_;
    int count_ = 0;
    bool armed_ = true;
    bool scheduled_ = false;
    bool running_ = false;
};

Application::Application() {
    TheApplication = this;
    AddCommands({
        {cmd::FileNew, cmd::FileNew, [this](int) { OnFileNew(); }},
        {cmd::FileOpen, cmd::FileOpen, [this](int) { OnFileOpen(); }},
        {cmd::AppExit, cmd::AppExit, [this](int) { CloseMainFrame(); }},
    });
}

Application::~Application() {
    template_.reset();
    idle_.reset();
    if (TheApplication == this) TheApplication = nullptr;
}

Application* Application::Instance() { return TheApplication; }

bool Application::Start(int argc, char** argv) {
    commandLine_.clear();
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!commandLine_.empty()) commandLine_ += ' ';
        commandLine_ += argv[i];
    }
    if (!qApp) {
        argc_ = argc > 0 ? argc : 1;
        argv_.clear();
        static char fallback[] = "knot";
        for (int i = 0; i < argc; ++i) argv_.push_back(argv[i]);
        if (argv_.empty()) argv_.push_back(fallback);
        argv_.push_back(nullptr);
        ownQtApp_ = std::make_unique<QApplication>(argc_, argv_.data());
    }
    platform::ApplyDialogColours();
    if (!idle_) idle_ = std::make_unique<IdleEngine>(*this);
    return InitInstance();
}

int Application::Run(int argc, char** argv) {
    if (!Start(argc, argv)) {
        ExitInstance();
        template_.reset();
        return 0;
    }
    running_ = true;
    QApplication::setQuitOnLastWindowClosed(false);
    int status = QApplication::exec();
    running_ = false;
    if (template_) template_->CloseAll();
    int exitStatus = ExitInstance();
    template_.reset();
    return exitStatus != 0 ? exitStatus : status;
}

void Application::Quit(int status) {
    exitStatus_ = status;
    if (running_) QApplication::exit(status);
}

bool Application::InitInstance() { return true; }

int Application::ExitInstance() {
    if (settingsLoaded_) SaveStdProfileSettings();
    return exitStatus_;
}

bool Application::OnIdle(int) {
    FrameWindow* frame = MainFrame();
    return frame ? frame->OnIdleUpdate() : false;
}

bool Application::PreTranslateMessage(const InputMessage& message) {
    FrameWindow* frame = MainFrame();
    if (!frame) return false;
    if (message.window == frame) return frame->PreTranslateMessage(message);
    // In a modal dialog, a key of the frame's accelerator table presses the dialog's button
    // that carries the same command (the event editor's browse buttons, for one).
    auto* dialog = qobject_cast<platform::DialogWindow*>(message.window);
    if (!dialog || !dialog->isRunningModal() || !message.event) return false;
    if (message.kind != InputKind::KeyDown && message.kind != InputKind::SysKeyDown) return false;
    const auto* key = static_cast<QKeyEvent*>(message.event);
    // A multi-line box keeps Ctrl+Home and Ctrl+End, which move to the start and end of its text.
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && key->modifiers() == Qt::ControlModifier &&
        qobject_cast<QPlainTextEdit*>(dialog->focusWidget()) != nullptr)
        return false;
    std::optional<int> command = frame->TranslateAccelerator(*key);
    if (!command) return false;
    platform::ControlPanel& panel = dialog->panel();
    // The Help key of a dialog without a button of that command is the dialog's Help command.
    if (*command == cmd::Help && !panel.hasControl(*command)) {
        panel.notify(cmd::Help, platform::Notify::Command);
        return true;
    }
    res::ControlKind kind = panel.controlKind(*command);
    if (!panel.hasControl(*command) ||
        (kind != res::ControlKind::PushButton && kind != res::ControlKind::DefPushButton))
        return false;
    return panel.click(*command);
}

void Application::AddDocTemplate(std::unique_ptr<SingleDocTemplate> docTemplate) { template_ = std::move(docTemplate); }

void Application::OnFileNew() {
    if (template_) template_->OpenDocumentFile(std::nullopt);
}

void Application::OnFileOpen() {
    if (!template_) return;
    std::string filter = template_->TitlePart(3);
    std::string ext = template_->TitlePart(4);
    std::string qtFilter = filter.empty() ? "All files (*)" : filter + " (*" + ext + ")";
    std::optional<std::string> path =
        platform::AskOpenFileName(MainFrame(), "Open", platform::ExecutableDirectory(), qtFilter);
    if (!path || path->empty()) return;
    if (template_->OpenDocumentFile(*path)) AddToRecentFiles(*path);
}

FrameWindow* Application::MainFrame() const {
    if (template_ && template_->GetFrame()) return template_->GetFrame();
    return mainFrame_;
}

void Application::CloseMainFrame() {
    QObject* context = TimerContext();
    if (!context) return;
    QTimer::singleShot(0, context, [this] {
        if (template_) template_->CloseAll();
        Quit(exitStatus_);
    });
}

void Application::LoadStdProfileSettings(int maxRecentFiles) {
    maxRecentFiles_ = std::clamp(maxRecentFiles, 0, 16);
    recentFiles_.clear();
    for (int i = 1; i <= maxRecentFiles_; ++i) {
        std::string path = platform::ReadProfileText(RecentSection, "File" + std::to_string(i), "");
        if (!path.empty()) recentFiles_.push_back(path);
    }
    previewPages_ = platform::ReadProfileNumber(SettingsSection, "PreviewPages", "0");
    settingsLoaded_ = true;
}

void Application::SaveStdProfileSettings() {
    for (std::size_t i = 0; i < recentFiles_.size(); ++i)
        platform::WriteProfileText(RecentSection, "File" + std::to_string(i + 1), recentFiles_[i]);
    if (previewPages_ != 0) platform::WriteProfileText(SettingsSection, "PreviewPages", std::to_string(previewPages_));
}

void Application::AddToRecentFiles(const std::string& path) {
    if (!settingsLoaded_ || maxRecentFiles_ == 0 || path.empty()) return;
    auto same = [&](const std::string& other) { return platform::SameNoCase(other, path); };
    recentFiles_.erase(std::remove_if(recentFiles_.begin(), recentFiles_.end(), same), recentFiles_.end());
    recentFiles_.insert(recentFiles_.begin(), path);
    if (recentFiles_.size() > static_cast<std::size_t>(maxRecentFiles_)) recentFiles_.resize(static_cast<std::size_t>(maxRecentFiles_));
}

std::string Application::HelpFilePath() const {
    if (!helpFile_.empty()) return helpFile_;
    std::string name = std::filesystem::path(platform::ExecutablePath()).filename().string();
    if (name.empty()) name = "program";
    return platform::ExecutableDirectory() + platform::UpperAscii(name) + ".HLP";
}

void Application::SetIdlePause(std::chrono::milliseconds pause) {
    if (idle_) idle_->setPause(pause);
}

void Application::SetQuietIdle(std::chrono::milliseconds after, std::chrono::milliseconds longestPause) {
    if (idle_) idle_->setQuiet(after, longestPause);
}

std::chrono::milliseconds Application::IdlePause() const {
    return idle_ ? idle_->pause() : std::chrono::milliseconds(50);
}

bool Application::SendCommand(int id) {
    NoteActivity();
    if (FrameWindow* frame = MainFrame()) return frame->SendCommand(id);
    return OnCommand(id);
}

void Application::PostCommand(int id) {
    NoteActivity();
    QObject* context = TimerContext();
    if (!context) return;
    QTimer::singleShot(0, context, [this, id] { SendCommand(id); });
}

QObject* Application::TimerContext() const {
    return idle_ ? static_cast<QObject*>(idle_.get()) : QCoreApplication::instance();
}

void Application::NoteActivity() {
    if (idle_) idle_->activity();
}

namespace {

// The input message an event makes (its kind, key or position), or none for events that are
// not input the program pre-translates.
std::optional<InputMessage> InputMessageFor(const QEvent& event) {
    InputMessage message;
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        bool alt = key.modifiers() & Qt::AltModifier;
        message.kind = alt || key.key() == Qt::Key_F10 ? InputKind::SysKeyDown : InputKind::KeyDown;
        message.key = key.key();
        message.modifiers = static_cast<int>(key.modifiers());
        return message;
    }
    case QEvent::KeyRelease:
        message.kind = InputKind::KeyUp;
        message.key = static_cast<const QKeyEvent&>(event).key();
        return message;
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        message.kind = mouse.button() == Qt::RightButton    ? InputKind::RightButtonDown
                       : mouse.button() == Qt::MiddleButton ? InputKind::MiddleButtonDown
                                                            : InputKind::LeftButtonDown;
        break;
    }
    case QEvent::MouseButtonRelease: message.kind = InputKind::ButtonUp; break;
    case QEvent::MouseButtonDblClick: message.kind = InputKind::DoubleClick; break;
    case QEvent::MouseMove: message.kind = InputKind::MouseMove; break;
    default: return std::nullopt;
    }
    message.globalPos = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
    return message;
}

// Each input is seen once: real input where the window system delivers it (its window),
// synthetic input where it is sent (a widget), not again while it travels to the parents.
bool FirstSightOfInput(QObject* watched, const QEvent* event) {
    static QPointer<QObject> lastReceiver;
    static const QEvent* lastEvent = nullptr;
    static QEvent::Type lastType = QEvent::None;
    if (event->spontaneous()) {
        if (!qobject_cast<QWindow*>(watched)) return false;
    } else {
        QWidget* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (event == lastEvent && event->type() == lastType && lastReceiver) {
            auto* previous = qobject_cast<QWidget*>(lastReceiver.data());
            if (previous && widget->isAncestorOf(previous)) return false;
        }
    }
    lastEvent = event;
    lastType = event->type();
    lastReceiver = watched;
    return true;
}

// Sets the message's target and window: the widget it was sent to, or for input delivered to a
// window the widget it is for (keys: the focus widget; the mouse: the widget under it; failing
// those, the active window).
void AddressInput(InputMessage& message, QObject* watched) {
    message.target = watched;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        message.window = widget->window();
        return;
    }
    if (!qobject_cast<QWindow*>(watched)) return;
    const bool key = message.kind == InputKind::KeyDown || message.kind == InputKind::SysKeyDown ||
                     message.kind == InputKind::KeyUp;
    QWidget* target = key ? QApplication::focusWidget() : QApplication::widgetAt(message.globalPos);
    if (!target) target = QApplication::activeWindow();
    if (target) {
        message.target = target;
        message.window = target->window();
    }
}

}  // namespace

bool Application::filterEvent(QObject* watched, QEvent* event) {
    // The pointer coming into or leaving a window is input too: a pointer that jumps onto a
    // button or out of the window after a quiet spell is acted on without the long pause.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        NoteActivity();
        return false;
    }
    std::optional<InputMessage> message = InputMessageFor(*event);
    if (!message || !FirstSightOfInput(watched, event)) return false;
    NoteActivity();
    message->event = event;
    AddressInput(*message, watched);
    return PreTranslateMessage(*message);
}

}  // namespace fw
