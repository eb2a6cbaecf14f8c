// The editor's search: one event against the criteria, and the scan of the events table for the next match.
#include "storage/EventSearch.h"

#include "core/Dates.h"
#include "storage/EventsFiles.h"
#include "storage/TableStore.h"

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
    const TableHandle table = TableStore::OpenTable(EventsListPath(EventsList::Current));
    if (table == NoTable) return -1;
    TableStore::LockTable(table);
    int found = -1;
    EventRecord event;
    NotesBuffer notes;
    notes.reserve(NotesLimit);
    const int count = TableStore::RowCount(table);
    for (int n = start < 1 ? 1 : start; n <= count; ++n) {
        // A damaged row or one marked as deleted is passed over, not taken as the end.
        if (TableStore::ReadRow(table, n, event) != 0) continue;
        // Notes are read only when they can decide the match.
        if (!DateFits(event, criteria)) continue;
        TrimEventTexts(event);
        notes.clear();
        if (!criteria.text.empty() && event.NOTES != 0 && TableStore::ReadMemo(table, event.NOTES, notes) != 0)
            notes.clear();
        if (EventMatches(event, notes, criteria)) {
            found = n;
            break;
        }
    }
    TableStore::UnlockTable(table);
    TableStore::CloseTable(table);
    return found;
}

}  // namespace knot
