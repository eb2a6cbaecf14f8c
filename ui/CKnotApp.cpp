// The application object of knot: start-up sequence, splash phase, idle clock, switches, day sound.
#include "ui/CKnotApp.h"
#include "platform/ProcessState.h"
#include "core/Settings.h"

#include "core/ComingList.h"
#include "core/Dates.h"
#include "framework/Commands.h"
#include "framework/DocTemplate.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/windowing/Appearance.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/SoundPlayer.h"
#include "platform/windowing/Resources.h"
#include "resources/Images.h"
#include "storage/EventsFiles.h"
#include "ui/CKnotDoc.h"
#include "ui/CMainFrame.h"
#include "ui/dialogs/CAboutBox.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace knot {
namespace {

// The process-wide switches.
bool quotesOn = false;
bool soundEnabled = false;
int helpTopic = MainHelpTopic;

const platform::ProcessStateReset appStateReset(
    "application switches",
    [] {
        quotesOn = false;
        soundEnabled = false;
        helpTopic = MainHelpTopic;
    },
    [] {
        return "quotes " + std::to_string(quotesOn) + ", sound " + std::to_string(soundEnabled) + ", help topic " +
               std::to_string(helpTopic);
    });

constexpr int DocTemplateId = 2;
constexpr int TitleString = 57344;
constexpr int ProgramIconId = 2;

}  // namespace

bool QuotesOn() { return quotesOn; }
void SetQuotesOn(bool on) { quotesOn = on; }
bool SoundEnabled() { return soundEnabled; }
void SetSoundEnabled(bool on) { soundEnabled = on; }
int HelpTopic() { return helpTopic; }
void SetHelpTopic(int context) { helpTopic = context; }

bool OnceMode(std::string_view commandLine) {
    std::string upper(commandLine);
    UpperAscii(upper);
    if (upper.find("ONCE") == std::string::npos) return true;
    const platform::LocalTime now = platform::Now();
    if (settings::TodaysMonth.Number() == now.month &&
        settings::TodaysDay.Number() == now.day)
        return false;
    settings::TodaysMonth.Write(now.month);
    settings::TodaysDay.Write(now.day);
    return true;
}

void PlayDaySound(bool todayHasEvents) {
    if (!SoundEnabled()) return;
    if (ListModeOf(CurrentListName()) != ListMode::Events) return;
    const std::string path = SuppliedFilePath(todayHasEvents ? "KNOTDO.WAV" : "NOKNOT.WAV");
    if (!platform::PlaySoundFile(path)) platform::Beep(platform::BeepKind::Exclamation);
}

void SetKnotProgramIcon() {
    // Icon 2 is the icon of the main window, of every dialog and of the help window.
    if (res::XpmData icon = res::FindIcon(ProgramIconId)) platform::SetProgramIcon(QIcon(QPixmap(icon)));
}

CKnotApp::CKnotApp(ViewFactory makeView, std::string programDirectory)
    : makeView_(std::move(makeView)), programDirectory_(std::move(programDirectory)) {
    AddCommands({
        {appcmd::ShowQuotes, appcmd::ShowQuotes, [this](int) { OnShowQuotes(); }},
        {appcmd::SoundsOn, appcmd::SoundsOn, [this](int) { OnSoundsOn(); }},
        {fw::cmd::AppAbout, fw::cmd::AppAbout, [this](int) { OnAppAbout(); }},
        {fw::cmd::FileNew, fw::cmd::FileNew, [this](int) { OnFileNew(); }},
        {fw::cmd::FileOpen, fw::cmd::FileOpen, [this](int) { OnFileOpen(); }},
    });
}

CKnotApp::~CKnotApp() {
    if (splash_.HasWindow()) splash_.DestroyWindow();
}

bool CKnotApp::InitInstance() {
    SetHelpTopic(MainHelpTopic);
    if (!OnceMode(CommandLine())) return false;

    SetQuotesOn(settings::QuoteOn.Text() == "ON");
    // Each list build reads SoundOn again; reading it here too means the switch is right even
    // before the first build.
    SetSoundEnabled(settings::SoundOn.IsOne());

    platform::ApplyDialogColours();
    SetKnotProgramIcon();
    LoadStdProfileSettings(4);
    lastMinute_ = platform::CurrentMinute();

    // Without a directory of its own the program finds its tables where platform::TablesDirectory says.
    if (!programDirectory_.empty()) SetProgramDirectory(programDirectory_);
    SetHelpFilePath(CMainFrame::HelpFile());

    // Document, frame and view from resource 2; the view's initial update builds the list.
    AddDocTemplate(std::make_unique<fw::SingleDocTemplate>(
        DocTemplateId, [] { return std::make_unique<CKnotDoc>(); },
        [] { return std::make_unique<CMainFrame>(); }, makeView_));
    OnFileNew();
    fw::FrameWindow* frame = MainFrame();
    if (frame == nullptr) return false;
    frame->setWindowTitle(QString::fromStdString(res::LoadString(TitleString)));

    if (splash_.Create(frame)) splash_.UpdateWindow();
    splashStart_ = platform::TickCount();
    return true;
}

bool CKnotApp::SplashPhase() const { return splash_.HasWindow(); }

bool CKnotApp::OnIdle(int count) {
    fw::Application::OnIdle(count);
    const int minute = platform::CurrentMinute();
    if (minute != lastMinute_) {
        lastMinute_ = minute;
        // Routed straight to the view: the clock's own refresh is no input, so the idle
        // calls of a program nobody uses stay slow.
        if (fw::FrameWindow* frame = MainFrame()) frame->RouteCommand(appcmd::RefreshHeader);
    }
    if (!splash_.HasWindow()) return true;
    // Unsigned arithmetic keeps the difference right when the tick count wraps.
    if (platform::TickCount() - splashStart_ <= SplashMilliseconds) return true;
    EndSplashPhase(false);
    return true;
}

bool CKnotApp::PreTranslateMessage(const fw::InputMessage& message) {
    const bool handled = fw::Application::PreTranslateMessage(message);
    if (splash_.HasWindow()) {
        switch (message.kind) {
        case fw::InputKind::KeyDown:
        case fw::InputKind::SysKeyDown:
        case fw::InputKind::LeftButtonDown:
        case fw::InputKind::RightButtonDown:
        case fw::InputKind::MiddleButtonDown:
            // The press itself is delivered first (a click on a menu opens it); the phase
            // ends as soon as it has been handled.
            if (fw::FrameWindow* frame = MainFrame())
                QTimer::singleShot(0, frame, [this] { EndSplashPhase(true); });
            else
                EndSplashPhase(true);
            break;
        default:
            break;
        }
    }
    return handled;
}

void CKnotApp::EndSplashPhase(bool fromInput) {
    // The splash window goes first, so that the phase can end only once.
    if (!splash_.HasWindow()) return;
    splash_.DestroyWindow();

    fw::FrameWindow* frame = MainFrame();
    if (frame == nullptr) return;
    if (!QuotesOn()) frame->CheckMenuItem(appcmd::ShowQuotes, false);
    if (!SoundEnabled()) frame->CheckMenuItem(appcmd::SoundsOn, false);
    if (fromInput) {
        // A mouse move at (0, 0) tells the frame's bars that the pointer state starts afresh.
        QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &move);
    }
    frame->repaint();
    frame->SendCommand(appcmd::StartupActions);
}

// A menu switch: the check mark flips, the setting is written at once and the program follows it.
void CKnotApp::ToggleMenuSwitch(int command, const settings::Setting& setting, std::string_view onText,
                                std::string_view offText, const std::function<void(bool)>& apply) {
    fw::FrameWindow* frame = MainFrame();
    if (frame == nullptr) return;
    const bool on = !frame->IsMenuItemChecked(command);
    frame->CheckMenuItem(command, on);
    setting.Write(on ? onText : offText);
    apply(on);
}

void CKnotApp::OnShowQuotes() {
    ToggleMenuSwitch(appcmd::ShowQuotes, settings::QuoteOn, "ON", "OFF", [this](bool on) {
        SetQuotesOn(on);
        MainFrame()->PostCommand(on ? appcmd::ShowQuotation : appcmd::ClearQuotation);
    });
}

void CKnotApp::OnSoundsOn() {
    ToggleMenuSwitch(appcmd::SoundsOn, settings::SoundOn, "1", "0", [](bool on) { SetSoundEnabled(on); });
}

void CKnotApp::OnAppAbout() {
    CAboutBox about;
    about.DoModal();
}

}  // namespace knot
