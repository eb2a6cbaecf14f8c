// The sort dialog: progress, Cancel, the final message and m_Sorted.
#include "ui/dialogs/CSortEventsDlg.h"

#include "core/Settings.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"

#include <QCoreApplication>

#include <cstdio>

namespace knot {
namespace {

constexpr int AbortedString = 54;
constexpr int SortedString = 55;
constexpr int ReadErrorString = 56;
constexpr int WriteErrorString = 57;
constexpr int SortingString = 1044;

// "Record %d %s" with the row and the error text.
std::string RecordMessage(int row, int errorString) {
    return "Record " + std::to_string(row) + " " + res::LoadString(errorString);
}

}  // namespace

CSortEventsDlg::CSortEventsDlg() : fw::Dialog(SortEventsTemplate) {
    AddCommands({{SortLoopCommand, SortLoopCommand, [this](int) { RunSort(); }}});
}

bool CSortEventsDlg::OnInitDialog() {
    started_ = false;
    finished_ = false;
    count_ = EventCount();
    fw::Dialog::OnInitDialog();
    CenterWindow();
    // A table that cannot be opened ends the dialog as soon as it runs, through Cancel.
    opened_ = sorter_.Open().ok();
    if (opened_) ShowProgress(1);
    PostCommand(SortLoopCommand);
    return true;
}

void CSortEventsDlg::ShowProgress(int position) {
    if (position == shownPosition_) return;
    shownPosition_ = position;
    char text[96];
    std::snprintf(text, sizeof text, "%s %d of %d", res::LoadString(SortingString).c_str(), position, count_);
    GetControl(SortProgressControl).SetText(text);
}

void CSortEventsDlg::RunSort() {
    if (started_ || finished_) return;
    started_ = true;
    if (!opened_) {
        OnCancel();
        return;
    }
    if (const int bad = sorter_.ReadRows(); bad != 0) {
        message_ = RecordMessage(bad, ReadErrorString);
        Finish();
        return;
    }
    rowsRead_ = true;
    ExchangeSort& sort = sorter_.Sort();
    count_ = sort.Count();
    while (sort.Run(comparisonsPerStep_)) {
        ShowProgress(sort.Position());
        QCoreApplication::processEvents();
        if (finished_) return;  // Cancel was pressed while the events were handled
    }
    message_ = std::to_string(count_) + " " + res::LoadString(SortedString);
    sorted_ = true;
    Finish();
}

void CSortEventsDlg::OnCancel() {
    if (finished_) return;
    message_ = res::LoadString(AbortedString);
    Finish();
}

void CSortEventsDlg::Finish() {
    if (finished_) return;
    finished_ = true;
    if (rowsRead_ && !sorter_.WriteOrder()) {
        message_ = RecordMessage(sorter_.Sort().Position(), WriteErrorString);
        sorted_ = false;
    }
    (void)sorter_.Close();
    // A sort that went through is news, not a warning; an abort or a failure is a warning.
    if (!message_.empty()) {
        const platform::MessageIcon icon = sorted_ ? platform::MessageIcon::Information : platform::MessageIcon::Exclamation;
        platform::ShowMessage(Window(), message_, "Sort...", icon, platform::MessageButtons::Ok,
                              sorted_ ? platform::BeepKind::Information : platform::BeepKind::Question);
    }
    settings::m_Sorted.Write("1");
    EndDialog(platform::IdCancel);
}

}  // namespace knot
