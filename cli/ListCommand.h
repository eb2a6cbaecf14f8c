// knot --list: the main list on standard output, without windows.
#pragma once

#include "core/Dates.h"

#include <iosfwd>
#include <optional>

namespace knot {

// Runs the listing: makes sure the current events table exists (reporting a new one on err),
// sets the ViewedDay to today or to day, builds the list with its row changes, and prints the
// header line, the quotation of the day (when QuoteOn is "ON" and KNOTQ exists) and every line
// of the list to out. Message 57464 goes to err when occurrences did not fit. Nothing of the
// end-of-run sequence runs. Returns the exit status.
int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err);

}  // namespace knot
