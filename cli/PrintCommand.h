// knot --print: the main list printed into a PDF file without any dialog (run in the window module).
#pragma once

#include "core/Dates.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace knot {

// The same build as knot --list, then the list printed as the print command prints it, one
// copy, into the PDF file output without any dialog. TodayOnly decides between today's part and
// the whole list unless all is set. A file that cannot be written gives one line on err and
// status 2. Nothing of the end-of-run sequence runs. Returns the exit status.
int RunPrintCommand(std::optional<MonthDay> day, bool all, const std::string& output, std::ostream& err);

// Lets only Qt's errors reach standard error: its notes about the session it runs in (no
// runtime directory in a cron job, and the like) are no business of a command-line run.
void ShowQtErrorsOnly();

}  // namespace knot
