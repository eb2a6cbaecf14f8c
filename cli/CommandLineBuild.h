// The part every command-line run shares: the current events table made sure of, and the list built.
#pragma once

#include "core/ComingList.h"
#include "core/Dates.h"

#include <iosfwd>
#include <optional>

namespace knot {

// Makes sure the current events table exists for a command-line run: a table that had to be
// made is reported on err with message 57346, one that could not be made with a line naming it
// (then false).
bool EnsureTableForCommandLine(std::ostream& err);

// The build of a command-line run: makes sure the current events table exists (status 1 when it
// cannot be made), views today or day, and builds the list with its row changes over rows,
// without collecting missed appointments.
BuildResult BuildForCommandLine(std::optional<MonthDay> day, EventRows& rows, std::ostream& err, int& status);

}  // namespace knot
