// Year Finder (template 107): the year an event began, from the number of years celebrated this year.
#pragma once

#include "framework/Dialog.h"

namespace knot {

// OK hands back the current year less the integer that starts the box (0 when none): 40 years
// celebrated during 1996 give 1956, an empty box the current year, -3 three years ahead.
class CYearFinderDlg : public fw::ResultDialog<int> {
public:
    CYearFinderDlg();
    bool OnInitDialog() override;
    void OnOK() override;
};

}  // namespace knot
