// One round of keeping a folder of calendar files (a vdir) and the current events list in step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace knot::sync {

struct SyncCounts {
    int written = 0;      // files written (new events and changed ones)
    int removed = 0;      // files removed (rows removed here)
    int rowsChanged = 0;  // rows changed from the folder
    int added = 0;        // rows added from the folder
    int rowsRemoved = 0;  // rows removed because their files went
};

struct SyncResult {
    bool ok = false;                 // false: error says why; nothing was changed when refused
    std::string error;
    std::vector<std::string> lines;  // conflicts, events that came back, items left alone
    SyncCounts counts;
};

// "3 events written, 1 removed, 2 rows changed from the folder, 1 added" (and ", 1 row removed"
// when the folder's removals took rows away).
std::string SyncSummary(const SyncCounts& counts);

// One round between the folder dir and the current events table, under the table's lock
// throughout:
// - the table, the side file (SideFilePath) and the folder's .ics files are read whole;
// - rows are matched to the side file's entries (MatchRows), then a row left to an entry whose
//   item changed and holds just what the row holds; items by the UID inside them;
// - an event changed on one side or both is merged field by field (MergeRows); its file is
//   written only when it must change, patched from the item's text (PatchItem), so what knot
//   cannot hold stays; its row is changed when the folder changed it;
// - a row with no entry becomes a new file; an item with no entry a new row, under the import's
//   rules (its first row where the import makes several), unless a new row equal to it in every
//   field is there: then the two are one event (so a first round doubles nothing);
// - a row whose file went is removed, unless it changed here: then its file is written again;
//   a file whose row went is removed, unless it changed in the folder: then its row comes back;
//   an appointment whose day has passed and whose row went (the purge) is marked archived: its
//   file stays and is not brought in again;
// - items the import cannot hold (a past event, a rule knot has no kind for) are archived with a
//   line, and read again only when their file changes.
// Refused, with nothing changed: a table that cannot be read whole, a side file that is damaged,
// a folder that cannot be read, and a round that would remove more than half of the events the
// side file knows. Files are written beside their places and renamed in, then the table is
// changed (each verb all or none), and the side file is written last: a round cut short leaves
// what the next round finishes. zoneName is the zone appointments are written in.
// A file another program changes (or makes, or removes) between the round's reading and its
// writing is left as it is, with a line, and its entry kept as it was, for the next round.
SyncResult SyncRound(const std::string& dir, std::string_view zoneName);

// Calls hook when a round has decided, before it writes anything (nullptr: none), for tests that
// change a file as another program would meanwhile.
void SetBeforeWritesHookForTesting(void (*hook)());

}  // namespace knot::sync
