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

struct IcalRecurIteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
// A recurrence iterator owned by its holder.
using IcalRecurIteratorPtr = std::unique_ptr<icalrecur_iterator, IcalRecurIteratorFree>;

struct IcalTextFree {
    void operator()(char* text) const { icalmemory_free_buffer(text); }
};
// A text libical made for its caller (the _r functions), owned by its holder.
using IcalTextPtr = std::unique_ptr<char, IcalTextFree>;

}  // namespace knot
