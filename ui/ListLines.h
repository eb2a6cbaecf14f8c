// The rows behind the lines of the main list, and the text of an event line read from its row.
#pragma once

#include "core/ComingList.h"
#include "core/EventRecord.h"

#include <string>

namespace knot {

// Reads the row an event line refers to (row code + 1, without notes) from the holiday table
// when the line comes from there, else from the current events table. A row that cannot be
// read leaves a cleared record; the result says whether it was read.
bool ReadLineEvent(const ListItem& line, EventRecord& record);

// The text of an event line as the window shows it: ListLineText of its row.
std::string EventLineText(const ListItem& line);

}  // namespace knot
