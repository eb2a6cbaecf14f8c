// The application object of knot: start-up, the splash phase, idle work, the switches and the day sound.
#pragma once

#include "core/Settings.h"
#include "framework/Application.h"
#include "ui/dialogs/CSplashDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fw {
class View;
}

namespace knot {

// Commands the application object handles or sends.
namespace appcmd {
inline constexpr int ShowQuotation = 200;     // to the view: show the quotation of the day
inline constexpr int ClearQuotation = 201;    // to the view: clear the quotation line
inline constexpr int RefreshHeader = 202;     // to the view: rewrite the header line
inline constexpr int ShowQuotes = 32777;      // menu switch
inline constexpr int StartupActions = 32791;  // to the view, once, when the splash phase ends
inline constexpr int SoundsOn = 32792;        // menu switch
}  // namespace appcmd

// The context number of the main window's help topic.
inline constexpr int MainHelpTopic = 3;
// How long the splash window stays up without a key or mouse press, in milliseconds.
inline constexpr std::uint32_t SplashMilliseconds = 3000;

// Process-wide switches of the running program.
// QuotesOn: quotations shown in this run (from QuoteOn at start, the menu switch, and cleared
// when the quotations table is missing). SoundEnabled: the day sound is played (from SoundOn,
// read at start and by each list build, and the menu switch). HelpTopic: the help context of
// the main frame's Help command (3, or 18 while the calendar is open).
bool QuotesOn();
void SetQuotesOn(bool on);
bool SoundEnabled();
void SetSoundEnabled(bool on);
int HelpTopic();
void SetHelpTopic(int context);

// The once-a-day rule of automatic starts. When the command line contains "ONCE" (any letter
// case): false when TodaysMonth and TodaysDay already hold today's date (the program must end
// at once); otherwise both are written with today's date and the result is true. Without
// "ONCE" the keys are neither read nor written and the result is true.
bool OnceMode(std::string_view commandLine);

// The day sound: when SoundEnabled is on and the current events list is neither an archive
// (a name containing KNOTARCH) nor the holiday list, plays ProgramDirectory + "KNOTDO.WAV" when
// today has events, else "NOKNOT.WAV", and returns when it has been played. A sound that cannot
// be played gives the exclamation beep instead.
void PlayDaySound(bool todayHasEvents);

// Makes icon 2 the icon of every window of the program. Needs a QApplication.
void SetKnotProgramIcon();

class CKnotApp : public fw::Application {
public:
    using ViewFactory = std::function<std::unique_ptr<fw::View>()>;

    // makeView: the view class of the document template (the main view in the program).
    // programDirectory: where the program's files are; the running executable's directory when
    // empty.
    explicit CKnotApp(ViewFactory makeView, std::string programDirectory = {});
    ~CKnotApp() override;

    bool InitInstance() override;
    bool OnIdle(int count) override;
    bool PreTranslateMessage(const fw::InputMessage& message) override;

    // The splash phase: the splash window is up from start-up until it ends (after
    // SplashMilliseconds, or at the first key or mouse press), once per run.
    bool SplashPhase() const;
    std::uint32_t SplashStart() const { return splashStart_; }
    int LastMinute() const { return lastMinute_; }
    CSplashDialog& Splash() { return splash_; }

    // Command handlers.
    void OnShowQuotes();
    void OnSoundsOn();
    void OnAppAbout();

private:
    void EndSplashPhase(bool fromInput);
    void ToggleMenuSwitch(int command, const settings::Setting& setting, std::string_view onText,
                          std::string_view offText, const std::function<void(bool)>& apply);

    ViewFactory makeView_;
    std::string programDirectory_;
    CSplashDialog splash_;
    std::uint32_t splashStart_ = 0;
    int lastMinute_ = 0;
};

}  // namespace knot
