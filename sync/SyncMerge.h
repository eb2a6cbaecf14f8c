// Matching the rows of the events table to the events the side file knows, and the three-way
// merge of one event's row with its item.
#pragma once

#include "sync/SideFile.h"

#include <optional>
#include <string>
#include <vector>

namespace knot::sync {

// For each row (in order), the index of the entry it is, or -1 for a new row. Only entries not
// archived are matched. In order of trust:
// 1. the exact fingerprint (every field the same as at the last round), first rows first;
// 2. the same event (kind, dates, NAME, EVENT), other fields changed: of several such entries
//    the one whose other fields are closest;
// 3. a change knot recorded (RowEdit): an entry whose fingerprint, followed through the
//    recorded edits, is that of the row.
// Each entry is matched once, so two equal rows stay two events.
std::vector<int> MatchRows(const std::vector<SyncRow>& rows, const std::vector<SyncEntry>& entries,
                           const std::vector<RowEdit>& edits);
// The same with each row's Fingerprint given.
std::vector<int> MatchRows(const std::vector<SyncRow>& rows, const std::vector<std::string>& fingerprints,
                           const std::vector<SyncEntry>& entries, const std::vector<RowEdit>& edits);

// What becomes of one event changed on one side or both.
struct Merged {
    SyncRow row;                         // the row as it is to be
    bool rowChanged = false;             // it differs from the table's row
    unsigned fileParts = 0;              // the PatchParts the item must take from the row
    std::vector<std::string> conflicts;  // one line for each field changed on both sides
};

// The merge of the table's row (local) and the item (remote, as read into a row; nullopt when
// the item is as at the last round), field by field, against the row of the last round (base)
// and the item of the last round read today (remoteBase; nullopt when it cannot be read, base
// then stands for it). A field changed on one side takes that side's value; changed on both
// to different values it keeps the table's, with a line naming the folder's value.
Merged MergeRows(const SyncRow& base, const SyncRow& local, const std::optional<SyncRow>& remoteBase,
                 const std::optional<SyncRow>& remote);

}  // namespace knot::sync
