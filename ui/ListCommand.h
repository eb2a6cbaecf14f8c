// knot --list and knot --print: the main list on standard output or in a PDF file, without windows.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "core/ComingList.h"
#include "core/Dates.h"

namespace knot {

// Runs the listing: makes sure the current events table exists (reporting a new one on err),
// sets the ViewedDay to today or to day, builds the list with its row changes, and prints the
// header line, the quotation of the day (when QuoteOn is "ON" and KNOTQ exists) and every line
// of the list to out. Message 57464 goes to err when occurrences did not fit. Nothing of the
// end-of-run sequence runs. Returns the exit status.
int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err);

// The build of a command-line run: makes sure the current events table exists (reporting a new
// one on err; status 1 when it cannot be made), views today or day, and builds the list with
// its row changes, without collecting missed appointments.
BuildResult BuildForCommandLine(std::optional<MonthDay> day, std::ostream& err, int& status);

// Lets only Qt's errors reach standard error: its notes about the session it runs in (no
// runtime directory in a cron job, and the like) are no business of a command-line run.
void ShowQtErrorsOnly();

// Makes sure the current events table exists for a command-line run: a table that had to be
// made is reported on err with message 57346, one that could not be made with a line naming it
// (then false).
bool EnsureTableForCommandLine(std::ostream& err);

// knot --print: the same build, then the list printed as the print command prints it, one copy,
// into the PDF file output without any dialog. TodayOnly decides between today's part and the
// whole list unless all is set. A file that cannot be written gives one line on err and status
// 2. Nothing of the end-of-run sequence runs. Returns the exit status.
int RunPrintCommand(std::optional<MonthDay> day, bool all, const std::string& output, std::ostream& err);

}  // namespace knot
