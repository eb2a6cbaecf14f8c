// Search For: the criteria of the editor's search shown, edited and handed back.
#include "ui/dialogs/CSearchForDlg.h"

#include "platform/Profile.h"
#include "resources/DialogIds.h"
#include "ui/CMainFrame.h"

#include <string>

namespace knot {
namespace {

using monthdayctl::DayBox;
using monthdayctl::MonthBox;
using searchforctl::TextBox;
constexpr int SearchHelpTopic = 10;
// The month and day boxes take at most this many characters.
constexpr int NumberBoxLimit = 14;

// Zero and negative values both give an empty box, which OnOK reads back as 0. A month of 5 shows
// "5"; one of -2 shows nothing and returns as 0 if left alone.
std::string ShownNumber(int value) { return value > 0 ? std::to_string(value) : std::string(); }

}  // namespace

CSearchForDlg::CSearchForDlg(SearchCriteria current)
    : ResultDialog(SearchForTemplate), current_(std::move(current)) {
    AddCommands({
        CMainFrame::HelpButtonCommand(searchforctl::HelpButton, SearchHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, SearchHelpTopic),  // F1
    });
}

bool CSearchForDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    GetControl(TextBox).SetTextLimit(static_cast<int>(SearchTextLimit));
    GetControl(MonthBox).SetTextLimit(NumberBoxLimit);
    GetControl(DayBox).SetTextLimit(NumberBoxLimit);
    // Cut to the same length as in OnOK, so an over-long text is shown just as OK would hand it
    // back.
    GetControl(TextBox).SetText(current_.text.substr(0, SearchTextLimit));
    GetControl(MonthBox).SetText(ShownNumber(current_.month));
    GetControl(DayBox).SetText(ShownNumber(current_.day));
    CenterWindow();
    return true;
}

void CSearchForDlg::OnOK() {
    // Built afresh, not copied from current_, so current_ keeps the criteria the dialog was opened
    // with.
    SearchCriteria typed;
    typed.text = GetControl(TextBox).GetText().substr(0, SearchTextLimit);
    // No calendar range is applied: "13" goes back as month 13, and "5th" as 5.
    typed.month = platform::LeadingNumber(GetControl(MonthBox).GetText().substr(0, NumberBoxLimit));
    typed.day = platform::LeadingNumber(GetControl(DayBox).GetText().substr(0, NumberBoxLimit));
    Accept(std::move(typed));
}

}  // namespace knot
