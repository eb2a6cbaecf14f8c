// The side file beside an events table (KNOTAN.SYN beside KNOTAN.DBF): for each event kept in
// step with a folder, its UID, its file as last seen and its row and text as of the last round.
#pragma once

#include "sync/SyncRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace knot::sync {

// One event the folder and the table share.
struct SyncEntry {
    std::string uid;
    std::string file;         // the item's file name in the folder (no directory)
    std::uint64_t hash = 0;   // StableHash of the file's bytes as last seen or written
    bool archived = false;    // its row went (a passed appointment) or never came: the file stays, unread
    SyncRow row;              // the row as of the last round: the base of the table's side
    std::string base;         // the item's text as of the last round: the base of the folder's side
    std::string fingerprint;  // Fingerprint(row), made when read
};

// A change knot made to a row between rounds (the editor, a sort, ...): the row that had the
// fingerprint from now has the fingerprint to, so it stays the same event.
struct RowEdit {
    std::string from, to;
};

struct SideFile {
    bool exists = false;  // false before the first round
    std::vector<SyncEntry> entries;
    std::vector<RowEdit> edits;
};

// The side file's path for a table file: its extension (.DBF) made .SYN.
std::string SideFilePath(const std::string& tablePath);

// Reads the side file; a missing file is an empty one (exists false). False, with a line in
// error, for a file that is not one or is damaged: nothing may then be decided from it.
bool ReadSideFile(const std::string& path, SideFile& side, std::string& error);

// Writes the side file beside its place and renames it in; false (the old file kept) on failure.
// The caller holds the table's lock.
bool WriteSideFile(const std::string& path, const SideFile& side);

// Records in the side file beside the table at tablePath that the row before is now after (an
// edit in knot's editor), so the next round takes it for the same event, and a rename or a
// moved date goes out as a change of the same UID. Nothing to do (true) without a side file or
// when the two have one fingerprint. Takes the table's lock itself: not for a caller holding it.
bool RecordRowEdit(const std::string& tablePath, const SyncRow& before, const SyncRow& after);

// The side file as text and back (for tests and the round).
std::string SideFileText(const SideFile& side);
bool ParseSideFile(const std::string& text, SideFile& side, std::string& error);

}  // namespace knot::sync
