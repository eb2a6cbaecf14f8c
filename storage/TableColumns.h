// Which field of an event record each column of a table fills (the events list's columns, by name).
#pragma once

#include <cstdint>

namespace knot::tableparts {

// Which field of an EventRecord a column fills.
enum class Target { None, Name, Address1, Address2, Address3, Phone, Event, Type, Day, Month, Minutes, Hours,
                    StartYear, Notes };

}  // namespace knot::tableparts
