// The UIDs the side file gives the rows of the events table, for an export that agrees with the
// folder kept in step.
#pragma once

#include "exchange/CalendarExport.h"

#include <string>

namespace knot::sync {

// For each row the export writes: the UID of its entry in the side file beside the table at
// tablePath (the exact fingerprint first, then the same event), each entry given once; empty
// (the export's own UID) for a row the side file does not know, or when there is no side file.
EventUids SideFileUids(const std::string& tablePath);

}  // namespace knot::sync
