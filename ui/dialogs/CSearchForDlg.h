// Search For (template 104): edits the text, month and day of the event editor's search.
#pragma once

#include "framework/Dialog.h"
#include "storage/EventSearch.h"

namespace knot {

// Opens with the given criteria (a month or day of 0 shows an empty box) and hands back the
// criteria as typed: the text cut to 119 characters, the month and day as the integers that
// start their boxes (0 when none, which stands for any). Nothing typed is refused.
class CSearchForDlg : public fw::ResultDialog<SearchCriteria> {
public:
    explicit CSearchForDlg(SearchCriteria current);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    SearchCriteria current_;
};

}  // namespace knot
