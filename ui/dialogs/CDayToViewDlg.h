// Day To View (template 112): the month and day the main list is to show.
#pragma once

#include "core/Dates.h"
#include "framework/Dialog.h"

namespace knot {

// Opens with the viewed day; "Set To Today" puts today's month and day into the boxes. OK hands
// back the integers that start the two boxes (0 when none); no range is tested here.
class CDayToViewDlg : public fw::ResultDialog<MonthDay> {
public:
    CDayToViewDlg();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSetToToday();
};

}  // namespace knot
