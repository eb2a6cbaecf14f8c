// Event List: the standard event names or the weekdays in a sorted list, and the line chosen.
#include "ui/dialogs/CEventListDlg.h"

#include "platform/windowing/Resources.h"
#include "ui/CMainFrame.h"
#include "ui/dialogs/CEventEditorDlg.h"

namespace knot {
namespace {

constexpr int ListControl = eventlistctl::List;

constexpr int FirstEventName = 57352;
constexpr int EventNamesEnd = 57381;  // its text is the end mark
constexpr const char* EndMark = "LASTEVENT";
constexpr int FirstWeekdayLine = 59394;
constexpr int WeekdayLines = 7;

}  // namespace

std::vector<std::string> EventListLines(EventListMode mode) {
    std::vector<std::string> lines;
    if (mode == EventListMode::PickWeekday) {
        for (int i = 0; i < WeekdayLines; ++i) lines.push_back(res::LoadString(FirstWeekdayLine + i));
        return lines;
    }
    // Up to the end mark; a table that lost it still ends at the entry the mark should be.
    for (int id = FirstEventName; id <= EventNamesEnd; ++id) {
        std::string name = res::LoadString(id);
        if (name == EndMark || !res::HasString(id)) break;
        lines.push_back(std::move(name));
    }
    return lines;
}

CEventListDlg::CEventListDlg(EventListMode mode) : ResultDialog(EventListTemplate), mode_(mode) {
    using platform::Notify;
    AddCommands({
        {ListControl, ListControl, [this](int) { OnOK(); }, Notify::DoubleClick},
        // The list serves the event editor; its Help is the editor's topic.
        CMainFrame::HelpButtonCommand(eventlistctl::HelpButton, EditorHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, EditorHelpTopic),  // F1
    });
}

bool CEventListDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    fw::Control list = GetControl(ListControl);
    for (const std::string& line : EventListLines(mode_)) list.AddString(line);
    list.SetCurSel(-1);
    // The list has the keyboard: a typed letter finds its first line ("w" the wedding
    // anniversary); Enter still ends with OK.
    list.SetFocus();
    CenterWindow();
    return true;
}

void CEventListDlg::OnOK() {
    fw::Control list = GetControl(ListControl);
    const int selected = list.GetCurSel();
    Accept(selected < 0 ? std::string() : list.GetItemText(selected));
}

}  // namespace knot
