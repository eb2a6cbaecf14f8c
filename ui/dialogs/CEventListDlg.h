// Event List (template 105): picks one of the standard event names or one of the seven weekday lines.
#pragma once

#include "framework/Dialog.h"

#include <string>
#include <vector>

namespace knot {

// What the list offers.
enum class EventListMode { PickEventName, PickWeekday };

// The lines of a mode in the order of the string table: the event names 57352 upward up to
// the end mark "LASTEVENT" (not included), or the weekday lines "1. Sunday" .. "7. Saturday".
std::vector<std::string> EventListLines(EventListMode mode);

// Shows the lines sorted, none selected, the focus on OK. OK (or a double click on a line)
// hands back the selected line, or the empty text when none is selected.
class CEventListDlg : public fw::ResultDialog<std::string> {
public:
    explicit CEventListDlg(EventListMode mode);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    EventListMode mode_;
};

}  // namespace knot
