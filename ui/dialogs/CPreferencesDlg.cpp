// The Preferences dialog: fills its controls from the settings, checks and writes them on OK.
#include "ui/dialogs/CPreferencesDlg.h"

#include "platform/Autostart.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/Resources.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"

#include <QWidget>

#include <unistd.h>

namespace knot {
namespace {

// These are string table ids, loaded when a message is needed. OnOK uses 0 for "no refusal", so no
// refusal id may be 0.
constexpr int LookAheadRefusal = 57463;
constexpr int SeparatorRefusal = 57490;
constexpr int NotSavedMessage = 57492;

// This program's file, for an autostart entry of its own where none is installed.
std::string OwnProgramPath() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned count. A
    // failure (-1) or an empty result falls back to the bare name "knot".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("knot");
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(QWidget* owner) : fw::ResultDialog<Preferences>(PreferencesTemplate, owner) {
    AddCommands({
        CMainFrame::HelpButtonCommand(prefctl::Help, PreferencesHelpContext),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, PreferencesHelpContext),  // F1
    });
}

bool CPreferencesDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    // The dialog opens where its template puts it, not centred.
    if (platform::DialogWindow* window = Window()) window->placeAtTemplatePosition();
    // The settings are read afresh at each opening, so edits dropped with Cancel do not show up
    // again.
    const Preferences p = ReadPreferences();
    // The two day boxes and the separator box share one limit, so a change to LookAheadTextLimit
    // reaches all three. Whether a separator is acceptable is decided by CheckPreferences on OK,
    // not by this limit.
    GetControl(prefctl::DaysAhead).SetTextLimit(static_cast<int>(LookAheadTextLimit));
    GetControl(prefctl::PurgeDays).SetTextLimit(static_cast<int>(LookAheadTextLimit));
    GetControl(prefctl::Separator).SetTextLimit(static_cast<int>(LookAheadTextLimit));
    GetControl(prefctl::PrintHead).SetTextLimit(static_cast<int>(PrintHeadTextLimit));
    GetControl(prefctl::DaysAhead).SetText(p.daysAhead);
    GetControl(prefctl::PrintHead).SetText(p.printHead);
    GetControl(prefctl::PurgeDays).SetText(p.purgeDays);
    // The first two ids bound the group and the third is the button to set. FromControls reads the
    // group back with the same bounds, so both calls must change together if a button is added.
    Panel()->checkRadioButton(prefctl::MonthDay, prefctl::DayMonth, p.dayFirst ? prefctl::DayMonth : prefctl::MonthDay);
    GetControl(prefctl::TodayOnly).SetCheck(p.todayOnly ? 1 : 0);
    GetControl(prefctl::Separator).SetText(p.dateSeparator);
    GetControl(prefctl::BigPictures).SetCheck(p.bigPictures ? 1 : 0);
    GetControl(prefctl::Archive).SetCheck(p.archive ? 1 : 0);
    GetControl(prefctl::PurgeWarn).SetCheck(p.purgeWarn ? 1 : 0);
    GetControl(prefctl::SyncDir).SetTextLimit(static_cast<int>(SyncDirTextLimit));
    GetControl(prefctl::SyncDir).SetText(p.syncDir);
    GetControl(prefctl::LeadTime).SetTextLimit(static_cast<int>(LeadTimeTextLimit));
    GetControl(prefctl::LeadTime).SetText(p.leadTime);
    // The minutes box stands between its check box and "minutes before", with no label of its own.
    if (QWidget* minutes = GetControl(prefctl::LeadTime).Widget())
        minutes->setAccessibleName(QStringLiteral("Minutes before an appointment"));
    // This choice is not a field of Preferences: it comes from the session's autostart state. The
    // opening value is kept so that OnOK can tell whether the user changed it.
    remindAtTimes_ = platform::NotifierStartsWithSession();
    GetControl(prefctl::RemindAtTimes).SetCheck(remindAtTimes_ ? 1 : 0);
    return true;
}

// The texts are taken as typed, with no check or conversion; CheckPreferences judges them
// afterwards. OnOK writes the whole struct, so a field filled in OnInitDialog but forgotten here
// would be stored with its default instead of the user's value.
Preferences CPreferencesDlg::FromControls() {
    Preferences p;
    p.daysAhead = GetControl(prefctl::DaysAhead).GetText();
    p.printHead = GetControl(prefctl::PrintHead).GetText();
    p.purgeDays = GetControl(prefctl::PurgeDays).GetText();
    // Anything but DayMonth, including no button set, counts as month first.
    p.dayFirst = Panel()->checkedRadioButton(prefctl::MonthDay, prefctl::DayMonth) == prefctl::DayMonth;
    p.todayOnly = GetControl(prefctl::TodayOnly).GetCheck() == 1;
    p.dateSeparator = GetControl(prefctl::Separator).GetText();
    p.bigPictures = GetControl(prefctl::BigPictures).GetCheck() == 1;
    p.archive = GetControl(prefctl::Archive).GetCheck() == 1;
    p.purgeWarn = GetControl(prefctl::PurgeWarn).GetCheck() == 1;
    p.syncDir = GetControl(prefctl::SyncDir).GetText();
    p.leadTime = GetControl(prefctl::LeadTime).GetText();
    return p;
}

void CPreferencesDlg::OnOK() {
    const Preferences p = FromControls();
    int refusal = 0;
    int faulty = 0;
    // Each fault is paired with its message and the box to return to. A new PreferencesFault needs
    // a case here, or refusal stays 0 and the faulty values go on to be written.
    switch (CheckPreferences(p)) {
    case PreferencesFault::LookAheadTooLong: refusal = LookAheadRefusal; faulty = prefctl::DaysAhead; break;
    case PreferencesFault::BadSeparator: refusal = SeparatorRefusal; faulty = prefctl::Separator; break;
    case PreferencesFault::None: break;
    }
    // The refusal comes before any write, so faulty input leaves both the settings and the
    // autostart entry untouched.
    if (refusal != 0) {
        platform::ShowMessage(Window(), res::LoadString(refusal), MessageCaption, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, platform::BeepKind::Exclamation);
        GetControl(faulty).SetFocus();
        return;
    }
    // The check box is read here because FromControls does not carry it.
    const bool remind = GetControl(prefctl::RemindAtTimes).GetCheck() == 1;
    // The order matters: autostart is touched only after the preferences were written, and only
    // when the box differs from its opening state. Opened off and left off, the second call is
    // skipped. If that call fails, the preferences are already stored; remindAtTimes_ still has
    // the opening value, so another OK writes them again and retries the change.
    if (!WritePreferences(p) ||
        (remind != remindAtTimes_ && !platform::SetNotifierStartsWithSession(remind, OwnProgramPath()))) {
        platform::ShowMessage(Window(), res::LoadString(NotSavedMessage), MessageCaption, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, platform::BeepKind::Exclamation);
        // The dialog stays open with the controls as the user left them.
        return;
    }
    // The caller receives the same values that were just written, without the reminder choice.
    Accept(p);
}

}  // namespace knot
