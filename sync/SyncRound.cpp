// One round of keeping a folder of calendar files and the current events list in step.
#include "sync/SyncRound.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "exchange/CalendarExport.h"
#include "exchange/CalendarImport.h"
#include "exchange/EventTexts.h"
#include "platform/Files.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"
#include "sync/SideFile.h"
#include "sync/SyncMerge.h"
#include "sync/VdirFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot::sync {

namespace {
// Runs one round between a folder of calendar items and the events table: reads both sides and the
// side file, decides what each event needs, then does it. Run calls ReadTable, which takes the
// table's lock, then ReadVdir and ReadItems, then Decide, which only queues work in the members,
// and last Carry. Carry works in the order files, table, side file, so a round that stops early
// leaves the last round's side file to decide from. The steps share the members of one Round,
// filled in that order, and a step that fails leaves its message in result_.error.
void (*beforeWritesHook)() = nullptr;
}  // namespace

// Carry calls the hook before its first check of a file, so a test can change the folder between
// the reading and the writing.
void SetBeforeWritesHookForTesting(void (*hook)()) { beforeWritesHook = hook; }

namespace {

std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The item read into a row by the import's rules; nullopt, with why, when it gives none.
std::optional<SyncRow> ImportItem(const std::string& text, std::string& why, std::vector<std::string>* lines = nullptr) {
    CalendarReading reading = ReadCalendar(text);
    if (!reading.error.empty()) {
        why = reading.error;
        return std::nullopt;
    }
    // Only DecideNewItems asks for the lines; for an item that already has an entry they would
    // come again at each change.
    if (lines) *lines = reading.lines;
    if (lines && reading.events.size() > 1) {
        // One file, one row: the others the import would make stay in the file alone.
        const ImportedEvent& first = reading.events.front();
        lines->push_back("'" + SummaryText(first.record.NAME, first.record.EVENT) + "': one row of the " +
                         std::to_string(reading.events.size()) + " the import makes, its first; the file keeps the whole event");
    }
    if (reading.events.empty()) {
        why = reading.lines.empty() ? "it holds no event knot can hold" : reading.lines.front();
        return std::nullopt;
    }
    return MakeSyncRow(reading.events.front().record, reading.events.front().notes);
}

// Whether an appointment's day is before today (the purge has taken it away).
bool PassedAppointment(const SyncRow& row) {
    if (!IsAppointment(row.record)) return false;
    const int year = FieldNumber(row.record.STARTYR), month = FieldNumber(row.record.MONTH),
              day = FieldNumber(row.record.DAY);
    // Packed as year, month, day the dates compare as plain numbers: 20240309 is before 20240310.
    // An appointment of today has not passed.
    const int today = CurrentYear() * 10000 + CurrentMonth() * 100 + CurrentDay();
    return year * 10000 + month * 100 + day < today;
}

// Whether two side files hold the same, without making their texts.
bool SameEntries(const SideFile& a, const SideFile& b) {
    // The round never puts edits into the side file it makes, so edits in the old one count as a
    // difference: the file is rewritten and the used edits go.
    if (a.exists != b.exists || a.entries.size() != b.entries.size() || !b.edits.empty() || !a.edits.empty()) return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const SyncEntry &x = a.entries[i], &y = b.entries[i];
        // Entries are compared place by place, so the same events in another order count as
        // different too.
        if (x.uid != y.uid || x.file != y.file || x.hash != y.hash || x.archived != y.archived ||
            x.row.notes != y.row.notes || x.base != y.base || x.fingerprint != y.fingerprint ||
            std::memcmp(&x.row.record, &y.row.record, sizeof x.row.record) != 0)
            return false;
    }
    return true;
}

// The state of a single round. Its lists and counts only grow, so an object is run once; SyncRound
// makes a new one for each call.
class Round {
public:
    Round(std::string dir, std::string_view zone) : dir_(std::move(dir)), zone_(zone) {
        // Paths are made as dir_ + name throughout, which needs the slash.
        if (!dir_.ends_with('/')) dir_ += '/';
    }
    SyncResult Run();

private:
    // Returns false so that a step can report and stop in one return statement.
    bool Fail(std::string error) {
        result_.error = std::move(error);
        return false;
    }
    bool ReadTable();
    void ReadItems();
    void Decide();
    void DecideEntry(SyncEntry& entry, int row);
    void DecideNewItems();
    void DecideNewRows();
    bool Carry();
    std::string NewUid(const SyncRow& row);
    std::string NewFileName(const std::string& uid);
    // The item's file to be written with text: current is the file as read (none for a new
    // file), old the entry as the side file had it (none for a new event).
    void WriteItem(SyncEntry& entry, const std::string& text, const VdirItem* current, const SyncEntry* old);
    // Whether the file is still as the round read it (absent when hash is none).
    bool StillAsRead(const std::string& name, const std::optional<std::uint64_t>& hash) const;
    std::string KnotItem(const SyncRow& row, const std::string& uid);
    // An entry of the side file to write, its fingerprint that of its row now.
    void Keep(SyncEntry entry) {
        entry.fingerprint = Fingerprint(entry.row);
        next_.entries.push_back(std::move(entry));
    }

    std::string dir_;
    std::string zone_;
    SyncResult result_;
    EventsTable table_;
    // Taken in ReadTable before the rows are read and ended by Carry after the side file is
    // written, so both belong to one state of the table.
    TableLock lock_;
    std::vector<SyncRow> rows_;
    std::vector<std::string> rowFingerprints_;  // Fingerprint of each of rows_
    // Differs from the index as soon as a row is deleted: with row 1 deleted, rows_[0] has number
    // 2. Whatever goes to table_ uses this number.
    std::vector<int> rowNumbers_;  // the table's row number of each of rows_
    std::string sidePath_;
    SideFile side_;
    std::vector<VdirItem> items_;
    std::unordered_map<std::string, std::size_t> itemByUid_;
    std::set<std::string> unusableFiles_;
    // Set for items already decided or unusable; DecideNewItems takes those still false.
    std::vector<bool> itemUsed_;
    // For each of rows_: -1 is a new row still to be shared, -2 one decided with its old entry,
    // and 0 or more the index in next_ of the new item it equals.
    std::vector<int> rowEntry_;
    // The UIDs and file names taken, learnt when a new one is first wanted.
    void LearnNamesInUse();
    bool namesKnown_ = false;
    std::set<std::string> uidsInUse_;
    std::set<std::string> namesInUse_;

    // The decisions, carried out in Carry.
    SideFile next_;
    // Files to write and to remove, each with what the file was when read, so that one another
    // program changed meanwhile is left for the next round with its entry as it was.
    struct PendingWrite {
        std::string name, text;
        std::optional<std::uint64_t> was;  // none: no file there
        std::size_t entry = 0;             // its entry in next_
        std::optional<SyncEntry> old;      // the side file's entry before, none for a new event
    };
    struct PendingRemoval {
        std::string name;
        std::uint64_t was = 0;
        // Put back into the side file when the file turns out changed, since the entry has no
        // place in next_ until then.
        SyncEntry old;
    };
    std::vector<PendingWrite> writes_;
    std::vector<PendingRemoval> removals_;
    std::map<int, std::pair<SyncRow, bool>> changes_;  // row number -> row, notes changed
    std::vector<SyncRow> appends_;
    std::set<int> rowRemovals_;
};

bool Round::ReadTable() {
    const std::string path = EventsListPath(EventsList::Current);
    table_ = EventsTable::Open(path);
    if (!table_.IsOpen())
        return Fail("the events table " + CurrentListName() + " cannot be read (" +
                    std::string(FailureName(table_.OpenResult().failure)) + "); nothing was changed");
    // Locked before reading, so no row number or fingerprint taken below goes stale before Carry
    // uses it.
    lock_ = table_.Lock();
    if (!lock_.held()) return Fail("the events table is in use by another program; nothing was changed");
    std::vector<EventRow> rows;
    if (const TableResult read = table_.ReadAll(rows); !read)
        return Fail("the events table cannot be read (" + std::string(FailureName(read.failure)) + "); nothing was changed");
    rows_.reserve(rows.size());
    NotesBuffer notes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // Skipped, but its number is used up.
        if (rows[i].state == RowState::Deleted) continue;
        // Leaving the row out instead would make its event look removed here, and its file would
        // be queued for removal.
        if (rows[i].state == RowState::Unreadable)
            return Fail("row " + std::to_string(number) + " of the events table cannot be read; nothing was changed");
        // The buffer is shared by the rows; without this a row with no notes would get those of
        // the row before.
        notes.clear();
        if (rows[i].record.NOTES != 0) {
            if (const TableResult memo = table_.ReadMemo(rows[i].record.NOTES, notes); !memo)
                return Fail("the notes of row " + std::to_string(number) + " cannot be read (" +
                            std::string(FailureName(memo.failure)) + "); nothing was changed");
        }
        rows_.push_back(MakeSyncRow(rows[i].record, notes));
        rowFingerprints_.push_back(Fingerprint(rows_.back()));
        rowNumbers_.push_back(number);
    }
    sidePath_ = SideFilePath(table_.FilePath());
    std::string error;
    // A missing side file passes as an empty one. A damaged one stops the round, as without its
    // entries each event would look new on both sides.
    if (!ReadSideFile(sidePath_, side_, error))
        return Fail(std::string(platform::FileNameOf(sidePath_)) + " cannot be used: " + error + "; nothing was changed");
    return true;
}

void Round::ReadItems() {
    itemUsed_.assign(items_.size(), false);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        VdirItem& item = items_[i];
        // The first file with a UID keeps it; a later one with the same UID is reported and left
        // out.
        if (item.problem.empty() && itemByUid_.count(item.uid)) item.problem = "another file holds its UID " + item.uid;
        if (!item.problem.empty()) {
            result_.lines.push_back(dir_ + item.name + ": " + item.problem + "; left alone");
            // Decide looks here to tell a file that cannot be used from one that was removed.
            unusableFiles_.insert(item.name);
            itemUsed_[i] = true;
            continue;
        }
        itemByUid_.emplace(item.uid, i);
    }
}

void Round::LearnNamesInUse() {
    // Runs once; from then on NewUid and NewFileName add what they hand out themselves.
    if (namesKnown_) return;
    namesKnown_ = true;
    for (const VdirItem& item : items_) {
        namesInUse_.insert(item.name);
        if (!item.uid.empty()) uidsInUse_.insert(item.uid);
    }
    // The names in the side file count even when their file is gone, so a new event cannot take
    // over the UID of an old one within this round.
    for (const SyncEntry& entry : side_.entries) {
        uidsInUse_.insert(entry.uid);
        namesInUse_.insert(entry.file);
    }
}

// An empty text means the row gives no item; DecideNewRows relies on that. The reason is dropped.
std::string Round::KnotItem(const SyncRow& row, const std::string& uid) {
    std::string why;
    return ExportEventItem(row.record, row.notes, uid, zone_, why);
}

void Round::WriteItem(SyncEntry& entry, const std::string& text, const VdirItem* current, const SyncEntry* old) {
    // The entry's index is the place the next Keep will fill, so the caller must call Keep for
    // this entry before any other.
    PendingWrite write{entry.file, text, std::nullopt, next_.entries.size(), std::nullopt};
    // Without a current file, was stays empty, and Carry then writes only if no file of that name
    // is there.
    if (current) write.was = current->hash;
    if (old) write.old = *old;
    writes_.push_back(std::move(write));
    // Base and hash are set as if the text were written already. Should Carry skip the write, it
    // restores the old entry or drops the new one, and takes the count back.
    entry.base = text;
    entry.hash = StableHash(text);
    ++result_.counts.written;
}

void Round::DecideEntry(SyncEntry& entry, int row) {
    // Copied before anything is changed below, as this is what goes back into the side file if the
    // file changes meanwhile.
    const SyncEntry old = entry;
    const auto found = itemByUid_.find(entry.uid);
    const VdirItem* item = found == itemByUid_.end() ? nullptr : &items_[found->second];
    if (item) {
        itemUsed_[found->second] = true;
        // Items are found by UID, so a file renamed in the folder stays the same event and the
        // entry takes the new name.
        entry.file = item->name;
    }
    const bool remoteChanged = item && item->hash != entry.hash;
    if (row < 0 && !item) return;  // gone on both sides
    if (row < 0) {
        if (remoteChanged) {
            // Removed here, changed in the folder: it comes back.
            std::string why;
            if (const std::optional<SyncRow> back = ImportItem(item->text, why)) {
                result_.lines.push_back("'" + TitleOf(*back) + "' was removed here and changed in the folder; it is back in the list");
                appends_.push_back(*back);
                ++result_.counts.added;
                entry.row = *back;
            } else {
                // The changed file gives no row, so nothing comes back to the list; the entry
                // stays archived and the file is kept.
                entry.archived = true;
            }
            entry.base = item->text;
            entry.hash = item->hash;
            Keep(entry);
        } else if (PassedAppointment(entry.row)) {
            // The row went because its day passed, not because the event was deleted, so the file
            // must stay.
            entry.archived = true;
            Keep(entry);
        } else {
            // No Keep here: the event is forgotten once its file is gone.
            removals_.push_back({item->name, item->hash, old});
            ++result_.counts.removed;
        }
        return;
    }
    const SyncRow& local = rows_[static_cast<std::size_t>(row)];
    // Rows paired by anything but the exact fingerprint come out as changed here.
    const bool localChanged = rowFingerprints_[static_cast<std::size_t>(row)] != entry.fingerprint;
    if (!item) {
        // The row is as the last round left it, so the removal in the folder wins and the row goes
        // too.
        if (!localChanged) {
            rowRemovals_.insert(rowNumbers_[static_cast<std::size_t>(row)]);
            ++result_.counts.rowsRemoved;
            return;
        }
        // Removed in the folder, changed here: written again, on the last round's text.
        result_.lines.push_back("'" + TitleOf(local) + "' was removed in the folder and changed here; it is written again");
        // With no remote, each field that differs from the last round's row marks its part for
        // patching, and no conflict can arise.
        const Merged merged = MergeRows(entry.row, local, std::nullopt, std::nullopt);
        // Another item may have taken the old file name since; its file must not be overwritten.
        if (std::any_of(items_.begin(), items_.end(), [&](const VdirItem& i) { return i.name == entry.file; }))
            entry.file = NewFileName(entry.uid);
        WriteItem(entry, PatchItem(entry.base, KnotItem(local, entry.uid), merged.fileParts), nullptr, &old);
        entry.row = local;
        Keep(entry);
        return;
    }
    // Keep is not needed, as row and fingerprint are the same; a new file name is carried over all
    // the same.
    if (!localChanged && !remoteChanged) {
        next_.entries.push_back(entry);  // as it was, its fingerprint too
        return;
    }
    std::optional<SyncRow> remote, remoteBase;
    std::string why;
    if (remoteChanged) {
        // If the item gives no row, remote stays empty: the merge then sees no change from the
        // folder and the table's row stands.
        remote = ImportItem(item->text, why);
        if (!remote) result_.lines.push_back(dir_ + item->name + ": changed into what knot cannot hold (" + why + "); its row is kept");
        remoteBase = ImportItem(entry.base, why);
    }
    const Merged merged = MergeRows(entry.row, local, remoteBase, remote);
    for (const std::string& line : merged.conflicts) result_.lines.push_back(line);
    if (merged.rowChanged) {
        // Tells Carry whether the notes must be written along with the record.
        const bool notesChanged = merged.row.notes != local.notes;
        changes_[rowNumbers_[static_cast<std::size_t>(row)]] = {merged.row, notesChanged};
        ++result_.counts.rowsChanged;
    }
    // Set to the folder's text first; WriteItem below replaces both when the item must be patched.
    // If only the folder moved a date, fileParts is 0, nothing is written and these values stand.
    entry.base = item->text;
    entry.hash = item->hash;
    if (merged.fileParts != 0)
        WriteItem(entry, PatchItem(item->text, KnotItem(merged.row, entry.uid), merged.fileParts), item, &old);
    entry.row = merged.row;
    Keep(entry);
}

std::string Round::NewUid(const SyncRow& row) {
    LearnNamesInUse();
    char hex[17];
    // Made from the event's key, so the same event gets the same UID whenever it is worked out.
    // The buffer holds 16 hex digits and the closing null.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StableHash(SameEventKey(row))));
    std::string uid = std::string(hex) + "@knot";
    // Two rows with one key get hex@knot and hex-2@knot.
    for (int n = 2; uidsInUse_.count(uid); ++n) uid = std::string(hex) + "-" + std::to_string(n) + "@knot";
    uidsInUse_.insert(uid);
    return uid;
}

std::string Round::NewFileName(const std::string& uid) {
    LearnNamesInUse();
    std::string name = FileNameOfUid(uid);
    // Drops the last four characters, the .ics, so that the number goes before it: a taken a.ics
    // becomes a-2.ics, then a-3.ics.
    const std::string stem = name.substr(0, name.size() - 4);
    // Nor a name the folder holds as something that is no item (a folder, a link).
    const auto taken = [&](const std::string& candidate) {
        struct stat info {};
        // With lstat a link counts as taken even when its target is missing.
        return namesInUse_.count(candidate) || ::lstat((dir_ + candidate).c_str(), &info) == 0;
    };
    for (int n = 2; taken(name); ++n) name = stem + "-" + std::to_string(n) + ".ics";
    namesInUse_.insert(name);
    return name;
}

void Round::DecideNewItems() {
    // New rows by fingerprint, for items equal to one of them.
    std::unordered_map<std::string, std::vector<std::size_t>> newRows;
    // Walked backwards so that back() is the lowest row: equal rows 2 and 5 are stored as 5, 2,
    // and 2 is paired first.
    for (std::size_t r = rows_.size(); r-- > 0;) {
        if (rowEntry_[r] < 0) newRows[rowFingerprints_[r]].push_back(r);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (itemUsed_[i]) continue;
        const VdirItem& item = items_[i];
        SyncEntry entry;
        entry.uid = item.uid;
        entry.file = item.name;
        entry.hash = item.hash;
        entry.base = item.text;
        std::string why;
        std::vector<std::string> lines;
        const std::optional<SyncRow> row = ImportItem(item.text, why, &lines);
        if (!row) {
            result_.lines.push_back(dir_ + item.name + ": " + why);
            // Kept as archived with its hash, the file is passed over in later rounds until it
            // changes, so it is reported once per change.
            entry.archived = true;
            Keep(std::move(entry));
            continue;
        }
        entry.row = *row;
        // Without this check, an event present on both sides at the first round would be added to
        // the table and written to the folder a second time.
        const auto equal = newRows.find(Fingerprint(*row));
        if (equal != newRows.end() && !equal->second.empty()) {
            // The same event on both sides already: one event.
            rowEntry_[equal->second.back()] = static_cast<int>(next_.entries.size());
            equal->second.pop_back();
            Keep(std::move(entry));
            continue;
        }
        // Reported only for an item that adds a row; one paired with an equal row above changes
        // nothing in the list.
        for (const std::string& line : lines) result_.lines.push_back(line);
        appends_.push_back(*row);
        ++result_.counts.added;
        Keep(std::move(entry));
    }
}

void Round::DecideNewRows() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        // Both other values mark a row that already has its entry.
        if (rowEntry_[r] != -1) continue;
        SyncEntry entry;
        entry.row = rows_[r];
        // The UID comes first because the item's text is made with it.
        entry.uid = NewUid(rows_[r]);
        const std::string text = KnotItem(rows_[r], entry.uid);
        // No entry is kept, so the row is tried again as new in the next round.
        if (text.empty()) continue;  // a row the list never shows: nothing to share
        entry.file = NewFileName(entry.uid);
        WriteItem(entry, text, nullptr, nullptr);
        Keep(std::move(entry));
    }
}

void Round::Decide() {
    next_.exists = true;
    const std::vector<int> match = MatchRows(rows_, rowFingerprints_, side_.entries, side_.edits);
    // MatchRows answers by row, while the loop below goes by entry, so the pairing is turned
    // round; -1 is an entry without a row.
    std::vector<int> rowOfEntry(side_.entries.size(), -1);
    for (std::size_t r = 0; r < match.size(); ++r) {
        if (match[r] >= 0) rowOfEntry[static_cast<std::size_t>(match[r])] = static_cast<int>(r);
    }
    // Last, a row that holds just what the changed item holds now is its event: the folder's
    // change reached the table already (a round cut short after changing the table, or the
    // same change made on both sides).
    std::unordered_map<std::string, std::vector<std::size_t>> leftRows;
    for (std::size_t r = rows_.size(); r-- > 0;) {
        if (match[r] < 0) leftRows[rowFingerprints_[r]].push_back(r);
    }
    for (std::size_t e = 0; e < side_.entries.size() && !leftRows.empty(); ++e) {
        const SyncEntry& entry = side_.entries[e];
        const auto found = itemByUid_.find(entry.uid);
        // Only a live entry without a row, whose item changed, can be such a case. Say a round
        // moved a row from May 3 to May 5 and stopped before the side file: the entry still says
        // May 3, but the item read now equals the row at May 5.
        if (entry.archived || rowOfEntry[e] >= 0 || found == itemByUid_.end() || items_[found->second].hash == entry.hash)
            continue;
        std::string why;
        const std::optional<SyncRow> now = ImportItem(items_[found->second].text, why);
        const auto left = now ? leftRows.find(Fingerprint(*now)) : leftRows.end();
        if (left == leftRows.end() || left->second.empty()) continue;
        rowOfEntry[e] = static_cast<int>(left->second.back());
        left->second.pop_back();
    }
    // Rows decided with an entry are marked -2 (not new).
    rowEntry_.assign(rows_.size(), -1);
    for (std::size_t e = 0; e < side_.entries.size(); ++e) {
        SyncEntry entry = side_.entries[e];
        // The UID is looked up too: if another usable file holds it, the event is decided with
        // that file instead.
        if (unusableFiles_.count(entry.file) && !itemByUid_.count(entry.uid)) {
            // Its file cannot be read now: kept as it was, its row untouched.
            if (rowOfEntry[e] >= 0) rowEntry_[static_cast<std::size_t>(rowOfEntry[e])] = -2;
            next_.entries.push_back(std::move(entry));
            continue;
        }
        if (entry.archived) {
            const auto found = itemByUid_.find(entry.uid);
            if (found == itemByUid_.end()) continue;  // its file went: forgotten
            if (items_[found->second].hash != entry.hash) continue;  // changed: read again as new
            // Unchanged since it was archived, so DecideNewItems must not read it again.
            itemUsed_[found->second] = true;
            entry.file = items_[found->second].name;
            next_.entries.push_back(std::move(entry));
            continue;
        }
        // Marked before deciding, so that DecideNewRows does not share the row a second time under
        // a new UID.
        if (rowOfEntry[e] >= 0) rowEntry_[static_cast<std::size_t>(rowOfEntry[e])] = -2;
        DecideEntry(entry, rowOfEntry[e]);
    }
    // New items go first: they claim the rows equal to them, and only the rows left over get new
    // files.
    DecideNewItems();
    DecideNewRows();
}

bool Round::StillAsRead(const std::string& name, const std::optional<std::uint64_t>& hash) const {
    std::string text, problem;
    const int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened the file counts as changed, so nothing is written or removed.
    if (dir < 0) return false;
    struct stat info {};
    // A link is looked at itself, not followed, so it counts as a file being there.
    const bool there = ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    bool same = !there && !hash;
    if (there && hash) {
        // O_NOFOLLOW makes a link fail to open, which leaves same false; O_NONBLOCK keeps the open
        // from waiting on a named pipe.
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) {
            char block[65536];
            for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
            ::close(fd);
            same = StableHash(text) == *hash;
        }
    }
    ::close(dir);
    return same;
}

bool Round::Carry() {
    if (beforeWritesHook) beforeWritesHook();
    // Sized before the removals below can append old entries, so those lie past its end and are
    // kept.
    std::vector<bool> dropped(next_.entries.size(), false);
    for (const PendingWrite& write : writes_) {
        const std::string path = dir_ + write.name;
        // Checked again just before each write, as the folder is not locked and other programs may
        // have changed it since it was read.
        if (!StillAsRead(write.name, write.was)) {
            result_.lines.push_back(path + " changed while this round ran; it is left for the next round");
            --result_.counts.written;
            // With the old entry back, the next round sees the difference again; without one, the
            // row simply counts as new again.
            if (write.old) next_.entries[write.entry] = *write.old;
            else dropped[write.entry] = true;
            continue;
        }
        // Cleared so that an older error is not shown for this write; if none is set, EIO stands
        // in.
        errno = 0;
        if (!platform::ReplaceFile(path, write.text, platform::ReplacementMode(path)))
            return Fail("cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO) +
                        "; the events table was not changed");
    }
    for (const PendingRemoval& removal : removals_) {
        const std::string path = dir_ + removal.name;
        if (!StillAsRead(removal.name, removal.was)) {
            result_.lines.push_back(path + " changed while this round ran; it is left for the next round");
            --result_.counts.removed;
            next_.entries.push_back(removal.old);
            continue;
        }
        // A file that vanished since the check is as good as removed.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Fail("cannot remove " + path + ": " + std::strerror(errno) + "; the events table was not changed");
    }
    // Dropped entries are taken out only now, because the indexes in writes_ must hold until the
    // last write is done.
    if (std::find(dropped.begin(), dropped.end(), true) != dropped.end()) {
        std::vector<SyncEntry> kept;
        for (std::size_t i = 0; i < next_.entries.size(); ++i) {
            if (i >= dropped.size() || !dropped[i]) kept.push_back(std::move(next_.entries[i]));
        }
        next_.entries = std::move(kept);
    }
    for (auto& [number, change] : changes_) {
        EventRecord record = change.first.record;
        const NotesBuffer* notes = nullptr;
        if (change.second) {
            // Notes emptied by the merge are cut off by setting NOTES to 0; unchanged notes leave
            // the pointer null.
            if (change.first.notes.empty()) record.NOTES = 0;
            else notes = &change.first.notes;
        }
        if (const TableResult changed = table_.ChangeRow(number, record, notes); !changed)
            return Fail("row " + std::to_string(number) + " of the events table cannot be written (" +
                        std::string(FailureName(changed.failure)) + ")");
    }
    if (!appends_.empty()) {
        std::vector<NewRow> added;
        added.reserve(appends_.size());
        for (const SyncRow& row : appends_) added.push_back({row.record, row.notes});
        if (const TableResult appended = table_.Append(added); !appended)
            return Fail("the rows from the folder cannot be added to the events table (" +
                        std::string(FailureName(appended.failure)) + ")");
    }
    // Comes after the changes, as those use the row numbers from ReadTable, and after the append,
    // so that RowCount is asked with the new rows in.
    if (!rowRemovals_.empty()) {
        std::vector<std::uint32_t> keep;
        for (int n = 1; n <= table_.RowCount(); ++n) {
            if (!rowRemovals_.count(n)) keep.push_back(static_cast<std::uint32_t>(n));
        }
        if (const TableResult rewritten = table_.Rewrite(keep); !rewritten)
            return Fail("the rows removed in the folder cannot be removed from the events table (" +
                        std::string(FailureName(rewritten.failure)) + ")");
    }
    // Written last, under the table's lock: a round cut short before leaves the last round's.
    const bool changed = !writes_.empty() || !removals_.empty() || !changes_.empty() || !appends_.empty() ||
                         !rowRemovals_.empty() || !SameEntries(next_, side_);
    if (changed && !WriteSideFile(sidePath_, next_))
        return Fail("cannot write " + sidePath_ + ": " + std::strerror(errno != 0 ? errno : EIO));
    // A failure here matters only if the round changed something.
    if (const TableResult ended = lock_.End(); !ended && changed)
        return Fail("the events table's header cannot be written (" + std::string(FailureName(ended.failure)) + ")");
    return true;
}

SyncResult Round::Run() {
    if (!ReadTable()) return result_;
    // What a round killed while writing an item left beside it.
    platform::RemoveStaleReplacements(dir_);
    std::map<std::string, SeenFile> seen;
    for (const SyncEntry& entry : side_.entries) seen[entry.file] = {entry.hash, entry.uid};
    std::string error;
    if (!ReadVdir(dir_, seen, items_, error)) {
        result_.error = dir_ + " cannot be read: " + error + "; nothing was changed";
        return result_;
    }
    ReadItems();
    Decide();
    // Archived entries are left out, as they have no row to share.
    int known = 0;
    for (const SyncEntry& entry : side_.entries) known += entry.archived ? 0 : 1;
    const int removing = result_.counts.removed + result_.counts.rowsRemoved;
    // Removals on both sides are added up, and more than half stops the round: of 10 events 5 may
    // go, 6 may not. With a single shared event, its removal stops the round too.
    if (removing > 0 && 2 * removing > known) {
        result_.error = "this round would remove " + std::to_string(removing) + " of the " + std::to_string(known) +
                        " events the folder and the list share (an emptied list or folder?); nothing was changed";
        // The lines tell of decisions that are not carried out.
        result_.lines.clear();
        return result_;
    }
    result_.ok = Carry();
    return result_;
}

}  // namespace

std::string SyncSummary(const SyncCounts& c) {
    std::string text = Counted(c.written, "event", "events") + " written, " + std::to_string(c.removed) + " removed, " +
                       Counted(c.rowsChanged, "row", "rows") + " changed from the folder, " + std::to_string(c.added) +
                       " added";
    // Removed rows are named only when there are some; the other counts show even at 0, as in "0
    // events written".
    if (c.rowsRemoved > 0) text += ", " + Counted(c.rowsRemoved, "row", "rows") + " removed";
    return text;
}

SyncResult SyncRound(const std::string& dir, std::string_view zoneName) { return Round(dir, zoneName).Run(); }

}  // namespace knot::sync
