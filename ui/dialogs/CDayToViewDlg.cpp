// Day To View: the viewed day shown, today offered, the typed month and day handed back.
#include "ui/dialogs/CDayToViewDlg.h"

#include "platform/Profile.h"
#include "resources/DialogIds.h"
#include "ui/CMainFrame.h"

#include <string>

namespace knot {
namespace {

using daytoviewctl::SetToTodayButton;
using monthdayctl::DayBox;
using monthdayctl::MonthBox;
constexpr int DayToViewHelpTopic = 11;
// Each box holds four characters, as many as its number is read from.
constexpr int BoxLimit = 4;

}  // namespace

CDayToViewDlg::CDayToViewDlg() : ResultDialog(DayToViewTemplate) {
    AddCommands({
        {SetToTodayButton, SetToTodayButton, [this](int) { OnSetToToday(); }},
        CMainFrame::HelpButtonCommand(HelpButton, DayToViewHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, DayToViewHelpTopic),  // F1
    });
}

bool CDayToViewDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    const MonthDay viewed = ViewedDay();
    GetControl(MonthBox).SetTextLimit(BoxLimit);
    GetControl(DayBox).SetTextLimit(BoxLimit);
    GetControl(MonthBox).SetText(std::to_string(viewed.month));
    GetControl(DayBox).SetText(std::to_string(viewed.day));
    CenterWindow();
    return true;
}

void CDayToViewDlg::OnSetToToday() {
    GetControl(MonthBox).SetText(std::to_string(CurrentMonth()));
    GetControl(DayBox).SetText(std::to_string(CurrentDay()));
    // The keyboard goes back to OK, so that Enter now takes the day rather than asking again.
    GetControl(platform::IdOk).SetFocus();
}

void CDayToViewDlg::OnOK() {
    MonthDay day;
    day.month = platform::LeadingNumber(GetControl(MonthBox).GetText().substr(0, BoxLimit));
    day.day = platform::LeadingNumber(GetControl(DayBox).GetText().substr(0, BoxLimit));
    Accept(day);
}

}  // namespace knot
