// Year Finder: the number of years typed, the starting year handed back.
#include "ui/dialogs/CYearFinderDlg.h"

#include "core/Dates.h"
#include "platform/Profile.h"
#include "ui/CMainFrame.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <algorithm>
#include <cstdint>

namespace knot {
namespace {

using yearfinderctl::YearsBox;
constexpr int YearsBoxLimit = 18;

}  // namespace

CYearFinderDlg::CYearFinderDlg(int countYear) : ResultDialog(YearFinderTemplate), countYear_(countYear) {
    // The finder serves the event editor's Age button; its Help is the editor's topic.
    AddCommands({
        CMainFrame::HelpButtonCommand(HelpButton, EditorHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, EditorHelpTopic),  // F1
    });
}

bool CYearFinderDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    GetControl(YearsBox).SetTextLimit(YearsBoxLimit);
    if (platform::DialogWindow* window = Window()) window->placeAtTemplatePosition();
    return true;
}

void CYearFinderDlg::OnOK() {
    const int years = platform::LeadingNumber(GetControl(YearsBox).GetText().substr(0, YearsBoxLimit));
    // Held within int whatever number was typed.
    const std::int64_t year = std::int64_t{countYear_ != 0 ? countYear_ : CurrentYear()} - years;
    Accept(static_cast<int>(std::clamp<std::int64_t>(year, INT32_MIN, INT32_MAX)));
}

}  // namespace knot
