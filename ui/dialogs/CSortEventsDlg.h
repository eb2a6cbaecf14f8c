// The sort dialog: sorts the current events table with its progress shown, and lets the user stop.
#pragma once

#include "framework/Dialog.h"
#include "resources/DialogIds.h"
#include "storage/PhysicalSort.h"

#include <cstddef>
#include <string>

namespace knot {

inline constexpr int SortLoopCommand = 1024;

// Template 118. On opening it locks the current events table and posts itself the command that
// runs the sort once the dialog is on screen; the sort runs in memory, with the waiting window
// events handled between comparisons, so the progress text moves and Cancel acts at once. The
// order reached (whole, or partial after Cancel) is written back in one rewrite of the table,
// then the final message is shown and m_Sorted is set.
class CSortEventsDlg : public fw::Dialog {
public:
    CSortEventsDlg();
    bool OnInitDialog() override;
    void OnCancel() override;

    // The text of the final message box (empty when none was shown yet).
    const std::string& FinalMessage() const { return message_; }

    // Comparisons made between two looks at the window's events; tests make it small.
    void SetComparisonsPerStep(std::size_t comparisons) { comparisonsPerStep_ = comparisons; }

private:
    void RunSort();
    void ShowProgress(int position);
    void Finish();

    TableSorter sorter_;
    bool opened_ = false;
    bool rowsRead_ = false;
    bool sorted_ = false;    // every row was put in order (the message tells of success)
    bool started_ = false;
    bool finished_ = false;
    int count_ = 0;
    int shownPosition_ = 0;
    std::size_t comparisonsPerStep_ = 20000;
    std::string message_;
};

}  // namespace knot
