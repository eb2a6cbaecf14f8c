// The events list's columns: the columns of a new events table, and which field of an event
// record each column of a table fills (by name), for the table object's record-typed verbs.
#pragma once

#include "storage/Table.h"

#include <cstdint>
#include <vector>

namespace knot {

// The columns of every events, archive and holiday table, in order.
const std::vector<FieldSpec>& EventColumns();

}  // namespace knot

namespace knot::tableparts {

// Which field of an EventRecord a column fills.
enum class Target { None, Name, Address1, Address2, Address3, Phone, Event, Type, Day, Month, Minutes, Hours,
                    StartYear, Notes };

}  // namespace knot::tableparts
