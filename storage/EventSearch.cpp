// The editor's search: one event against the criteria, and the scan of the events table for the next match.
#include "storage/EventSearch.h"

#include "core/Dates.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

namespace knot {
namespace {

bool Contains(std::string field, const std::string& upperText) {
    UpperAscii(field);
    return field.find(upperText) != std::string::npos;
}

// The date test alone: the part of a match that needs neither texts nor notes.
bool DateFits(const EventRecord& event, const SearchCriteria& criteria) {
    return (criteria.month == 0 || criteria.month == event.MONTH) &&
           (criteria.day == 0 || criteria.day == event.DAY);
}

}  // namespace

bool EventMatches(const EventRecord& event, std::string_view notes, const SearchCriteria& criteria) {
    if (!DateFits(event, criteria)) return false;
    if (criteria.text.empty()) return true;
    std::string text = criteria.text.substr(0, SearchTextLimit);
    UpperAscii(text);
    for (const char* field : {event.NAME, event.ADDRESS1, event.ADDRESS2, event.ADDRESS3, event.PHONE, event.EVENT})
        if (Contains(field, text)) return true;
    return Contains(std::string(notes), text);
}

int FindEvent(int start, const SearchCriteria& criteria) {
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    std::vector<EventRow> rows;
    if (!table.ReadAll(rows)) return -1;
    NotesBuffer notes;
    notes.reserve(NotesLimit);
    for (std::size_t n = start < 1 ? 1 : static_cast<std::size_t>(start); n <= rows.size(); ++n) {
        // A damaged row or one marked as deleted is passed over, not taken as the end.
        EventRow& row = rows[n - 1];
        if (row.state != RowState::Live) continue;
        EventRecord& event = row.record;
        // Notes are read only when they can decide the match.
        if (!DateFits(event, criteria)) continue;
        TrimEventTexts(event);
        notes.clear();
        if (!criteria.text.empty() && event.NOTES != 0 && !table.ReadMemo(event.NOTES, notes)) notes.clear();
        if (EventMatches(event, notes, criteria)) return static_cast<int>(n);
    }
    return -1;
}

}  // namespace knot
