// The event line the user picked in the main list, handed to the event detail dialog.
#pragma once

namespace knot {

// An event line of the ComingList: code is the 0-based row index within its table (the dialog
// reads row code + 1), month and day the occurrence date the line holds (month 0 when it holds
// none), fromHoliday for a row of the holiday table, year the year the line's date falls in
// (see LineDate).
struct SelectedEventLine {
    int code = -1;
    int month = 0;
    int day = 0;
    bool fromHoliday = false;
    int year = 0;
    friend bool operator==(const SelectedEventLine&, const SelectedEventLine&) = default;
};

// Process-wide; set by the main view before it opens the event detail.
const SelectedEventLine& SelectedLine();
void SetSelectedLine(const SelectedEventLine& line);

}  // namespace knot
