// Year Finder (template 107): the year an event began, from the number of years celebrated this year.
#pragma once

#include "framework/Dialog.h"

namespace knot {

// OK hands back the year of the occurrence celebrated (countYear; the current year when none is
// given) less the integer that starts the box (0 when none): 40 years celebrated during 1996
// give 1956, an empty box countYear itself, -3 three years after it.
class CYearFinderDlg : public fw::ResultDialog<int> {
public:
    explicit CYearFinderDlg(int countYear = 0);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int countYear_ = 0;
};

}  // namespace knot
