// The editor's search over the current events table: the criteria, the test of one event, the scan.
#pragma once

#include "core/EventRecord.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace knot {

// At most this many characters of a search text count.
inline constexpr std::size_t SearchTextLimit = 119;

// What the search looks for: a text found in any of the six texts or the notes, whatever the
// case of the letters a to z, on a month and a day; month or day 0 stands for any.
struct SearchCriteria {
    std::string text;
    int month = 0;
    int day = 0;
    friend bool operator==(const SearchCriteria&, const SearchCriteria&) = default;
};

// Whether the event falls on the criteria's month and day and, when the criteria have a text,
// holds that text in its notes, NAME, ADDRESS1..3, PHONE or EVENT.
bool EventMatches(const EventRecord& event, std::string_view notes, const SearchCriteria& criteria);

// The number of the first row from start on (rows from 1) that matches, in one open and lock of
// the current events table; -1 when no row from start to the last matches or the table cannot
// be opened. Rows marked as deleted by another program and rows that cannot be decoded are
// passed over.
int FindEvent(int start, const SearchCriteria& criteria);

}  // namespace knot
