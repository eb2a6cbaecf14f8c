// An event row for tests, with its text and number columns filled (for suites that link core).
#pragma once

#include "core/EventRecord.h"

#include <string_view>

namespace testsupport {

// A cleared record with NAME, EVENT and the six number columns set. MINUTES holds the hour of
// an appointment (or the ordinal of an nth-weekday event) and HOURS its minute.
inline knot::EventRecord EventRow(std::string_view name, std::string_view event, double type, double day,
                                  double month, double minutes, double hours, double startYear) {
    knot::EventRecord r;
    knot::ClearEvent(r);
    knot::SetField(r.NAME, knot::NameWidth, name);
    knot::SetField(r.EVENT, knot::EventWidth, event);
    r.TYPE = type;
    r.DAY = day;
    r.MONTH = month;
    r.MINUTES = minutes;
    r.HOURS = hours;
    r.STARTYR = startYear;
    return r;
}

}  // namespace testsupport
