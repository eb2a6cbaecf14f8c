// libical as knot uses it: its settings for this process, and ownership of its objects.
#pragma once

#include <libical/ical.h>

#include <memory>

namespace knot {

// Makes libical report errors by its error properties and return values instead of aborting;
// called before any other use (again is harmless).
void PrepareIcalLibrary();

// An all-day date (libical's null date leaves the time fields at -1, which its recurrence
// iterator does not expect).
inline icaltimetype IcalDate(int year, int month, int day) {
    icaltimetype date = icaltime_null_time();
    date.year = year;
    date.month = month;
    date.day = day;
    date.is_date = 1;
    return date;
}

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
// A component tree owned by its holder.
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;

}  // namespace knot
