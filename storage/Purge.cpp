// The purge of marked appointments into the archive, its schedule and its recovery, and the marking of missed appointments.
#include "storage/Purge.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/TableStore.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot {
namespace {

// The largest DayNumber of a day of the current year.
constexpr int LastDayOfCount = 366;

// Flushes a file that is already written to disk.
bool SyncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// ---- The note of a purge that copied rows and had not yet removed them ----------------------

struct PendingCopies {
    std::string archivePath;  // the archive table, without extension
    int firstRow = 0;         // the first row the purge appended to it
};

constexpr const char* PendingSignature = "knot purge";

std::string PendingNotePath(const std::string& eventsPath) { return eventsPath + ".PUR"; }

std::optional<PendingCopies> ReadPendingNote(const std::string& eventsPath) {
    const std::string path = platform::FindExistingFile(PendingNotePath(eventsPath));
    if (path.empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[4096] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    // Three lines: the signature, the archive path, the first row.
    const std::string all(text, static_cast<std::size_t>(got));
    const std::size_t a = all.find('\n');
    const std::size_t b = a == std::string::npos ? a : all.find('\n', a + 1);
    if (b == std::string::npos || all.substr(0, a) != PendingSignature) return std::nullopt;
    PendingCopies pending{all.substr(a + 1, b - a - 1), platform::LeadingNumber(all.substr(b + 1))};
    if (pending.archivePath.empty() || pending.firstRow < 1) return std::nullopt;
    return pending;
}

// Puts the note in place whole, beside the events table; a note already there keeps its mode.
bool WritePendingNote(const std::string& eventsPath, const PendingCopies& pending) {
    const std::string text = std::string(PendingSignature) + "\n" + pending.archivePath + "\n" +
                             std::to_string(pending.firstRow) + "\n";
    const std::string path = platform::ResolvePath(PendingNotePath(eventsPath));
    struct stat st{};
    const unsigned mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    return platform::ReplaceFile(path, text, mode);
}

void RemovePendingNote(const std::string& eventsPath) {
    const std::string path = platform::FindExistingFile(PendingNotePath(eventsPath));
    if (!path.empty()) ::unlink(path.c_str());
}

// ---- Rows and their copies ------------------------------------------------------------------

struct MarkedRow {
    int number = 0;
    EventRecord record{};
    NotesBuffer notes;
};

// Everything that makes two rows the same event: the texts and numbers and the notes' text.
std::string RowKey(const EventRecord& r, const NotesBuffer& notes) {
    std::string key;
    for (const char* text : {r.NAME, r.ADDRESS1, r.ADDRESS2, r.ADDRESS3, r.PHONE, r.EVENT}) {
        key += text;
        key += '\x1f';
    }
    for (double number : {r.TYPE, r.DAY, r.MONTH, r.MINUTES, r.HOURS, r.STARTYR}) {
        key += std::to_string(number);
        key += '\x1f';
    }
    return key + notes;
}

// The notes of a row just read, and its texts trimmed; false when the notes cannot be read (such
// a row is not copied: its copy would lose them).
bool ReadNotesOf(TableHandle table, EventRecord& record, NotesBuffer& notes) {
    notes.clear();
    TrimEventTexts(record);
    return record.NOTES == 0 || TableStore::ReadMemo(table, record.NOTES, notes) == 0;
}

// The rows of the archive from firstRow on (those a purge cut short had appended), by key.
std::unordered_map<std::string, int> CopiesInArchive(const PendingCopies& pending) {
    std::unordered_map<std::string, int> copies;
    const TableHandle archive = TableStore::OpenTable(pending.archivePath);
    if (archive == NoTable) return copies;
    TableStore::LockTable(archive);
    EventRecord record;
    NotesBuffer notes;
    for (int n = pending.firstRow; n <= TableStore::RowCount(archive); ++n)
        if (TableStore::ReadRow(archive, n, record) == 0 && ReadNotesOf(archive, record, notes))
            ++copies[RowKey(record, notes)];
    TableStore::UnlockTable(archive);
    TableStore::CloseTable(archive);
    return copies;
}

// Appends one row with its notes to the open archive; false when the row or its notes could not
// be stored (a row appended without its notes would lose them).
bool CopyIntoArchive(TableHandle archive, const MarkedRow& row) {
    EventRecord copy = row.record;
    copy.NOTES = 0;
    if (!row.notes.empty()) {
        std::uint32_t block = 0;
        if (TableStore::WriteMemo(archive, block, row.notes) != 0 || block == 0) return false;
        copy.NOTES = block;
    }
    const int n = TableStore::AppendRow(archive);
    return n >= 1 && TableStore::WriteRow(archive, n, copy) == 0;
}

std::string BaseNameOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The archive table the rows go to, made when missing; empty when there is none to write to.
// Making it changes no setting: the current list stays what it was even when the purge is
// stopped halfway.
std::string ReadyArchive(const std::string& eventsPath) {
    const std::string archivePath = EventsListPath(EventsList::Archive);
    if (archivePath.empty() || !MakeEventsTable(BaseNameOfPath(archivePath))) return {};
    // An archive that is the events table itself is no archive.
    const std::string archiveFile = platform::FindExistingFile(archivePath + ".DBF");
    if (archiveFile.empty() || archiveFile == platform::FindExistingFile(eventsPath + ".DBF")) return {};
    return archivePath;
}

// Copies the rows into the archive, noting first where the copies begin; sets removed for each
// row copied whole. The archive's files are on disk when this returns.
void ArchiveRows(const std::string& eventsPath, const std::vector<MarkedRow>& rows,
                 const std::optional<PendingCopies>& pending, std::vector<bool>& removed) {
    const std::string archivePath = ReadyArchive(eventsPath);
    if (archivePath.empty()) return;
    const TableHandle archive = TableStore::OpenTable(archivePath);
    if (archive == NoTable) return;
    TableStore::LockTable(archive);
    // Copies of an earlier purge still waiting in this archive are counted from their start.
    PendingCopies note{archivePath, TableStore::RowCount(archive) + 1};
    if (pending && pending->archivePath == archivePath) note.firstRow = std::min(note.firstRow, pending->firstRow);
    if (WritePendingNote(eventsPath, note)) {
        for (const MarkedRow& row : rows)
            if (CopyIntoArchive(archive, row)) removed[static_cast<std::size_t>(row.number)] = true;
    }
    TableStore::UnlockTable(archive);
    TableStore::CloseTable(archive);
    const std::string file = platform::FindExistingFile(archivePath + ".DBF");
    const std::string memo = platform::FindExistingFile(archivePath + ".DBT");
    // Copies that may not be on disk are no copies yet.
    if (file.empty() || !SyncPath(file) || (!memo.empty() && !SyncPath(memo)))
        for (const MarkedRow& row : rows) removed[static_cast<std::size_t>(row.number)] = false;
}

bool IsPurgeable(const EventRecord& r, int todayMonth, int todayDay) {
    return HasType(r.TYPE, MarkedAppointment) && !(r.MONTH == todayMonth && r.DAY == todayDay);
}

// What a purge does with the rows of the events table.
struct PurgeChoice {
    std::vector<bool> removed;         // by row number: the rows that leave the events table
    std::vector<MarkedRow> toArchive;  // the rows to copy into the archive before they leave
};

// Reads the locked events table once and chooses the rows that leave it: the copies a purge cut
// short had made already, and, when the purge is due, the purgeable rows (to the archive when
// archiving; a row whose notes cannot be read then stays).
PurgeChoice ChooseRows(TableHandle events, const std::optional<PendingCopies>& pending, bool due, bool archiving,
                       int month, int day) {
    const int count = TableStore::RowCount(events);
    PurgeChoice choice{std::vector<bool>(static_cast<std::size_t>(count) + 1, false), {}};
    std::unordered_map<std::string, int> copied;
    if (pending) copied = CopiesInArchive(*pending);
    MarkedRow row;
    for (int n = 1; n <= count; ++n) {
        if (TableStore::ReadRow(events, n, row.record) != 0 || !HasType(row.record.TYPE, MarkedAppointment)) continue;
        const bool whole = ReadNotesOf(events, row.record, row.notes);
        row.number = n;
        if (whole) {
            // A row a purge cut short had copied already leaves without a second copy.
            auto it = copied.find(RowKey(row.record, row.notes));
            if (it != copied.end() && it->second > 0) {
                --it->second;
                choice.removed[static_cast<std::size_t>(n)] = true;
                continue;
            }
        }
        if (!due || !IsPurgeable(row.record, month, day)) continue;
        if (!archiving) choice.removed[static_cast<std::size_t>(n)] = true;
        else if (whole) choice.toArchive.push_back(row);
    }
    return choice;
}

// The numbers of the rows that stay, in their order.
std::vector<std::uint32_t> RowsKept(const std::vector<bool>& removed) {
    std::vector<std::uint32_t> kept;
    for (std::size_t n = 1; n < removed.size(); ++n)
        if (!removed[n]) kept.push_back(static_cast<std::uint32_t>(n));
    return kept;
}

}  // namespace

namespace {

// The date of day number `day` of year (1 January = 1), held within the year.
OccurrenceDate DayOfYearDate(int year, int day) {
    const int length = DayOfYear(12, 31, year);
    return DaysAfter({1, 1, year}, std::clamp(day, 1, length) - 1);
}

}  // namespace

PurgeTurn PurgeTurnOf(const OccurrenceDate& today, int last, int days, const std::optional<OccurrenceDate>& lastRun) {
    if (last < 1 || last > LastDayOfCount || !IsRealDate(today)) return PurgeTurn::StartSchedule;
    int elapsed = 0;
    if (lastRun && IsRealDate(*lastRun) && lastRun->year > 1) {
        // A last run a year or more ago: the last purge, on that run or before, is as old.
        OccurrenceDate yearOn{lastRun->month, lastRun->day, lastRun->year + 1};
        if (!IsRealDate(yearOn)) yearOn = {3, 1, yearOn.year};  // from 29 February, 1 March
        if (DaysBetween(yearOn, today) >= 0) return PurgeTurn::Due;
        // The purge ran at the end of a run, so its day is the last day of that number on or
        // before the last run: in the last run's year, or the year before.
        OccurrenceDate purged = DayOfYearDate(lastRun->year, last);
        if (DaysBetween(purged, *lastRun) < 0) purged = DayOfYearDate(lastRun->year - 1, last);
        elapsed = DaysBetween(purged, today);
    } else {
        // Without a last run: a day later in the year than today's is of last year.
        const int day = DayOfYear(today.month, today.day, today.year);
        elapsed = day < last ? day + DayOfYear(12, 31, today.year - 1) - last : day - last;
    }
    return elapsed < days ? PurgeTurn::NotDue : PurgeTurn::Due;
}

int PurgeAppointments() {
    const std::string eventsPath = EventsListPath(EventsList::Current);
    if (eventsPath.empty() || ListModeOf(CurrentListName()) != ListMode::Events ||
        ListModeOf(BaseNameOfPath(eventsPath)) != ListMode::Events)
        return 0;

    const int month = CurrentMonth();
    const int day = CurrentDay();
    const int year = CurrentYear();
    const int today = DayNumber(month, day, year);
    const PurgeTurn turn =
        PurgeTurnOf({month, day, year}, settings::LstPurge.Number(), settings::PurgeDays.Number(), LastRunDate());
    if (turn != PurgeTurn::NotDue) settings::LstPurge.Write(today);
    const std::optional<PendingCopies> pending = ReadPendingNote(eventsPath);
    const bool due = turn == PurgeTurn::Due;
    if (!due && !pending) return 0;
    const bool archiving = settings::Archive.IsOne();

    const TableHandle events = TableStore::OpenTable(eventsPath);
    if (events == NoTable) return 0;
    // The rows are chosen and removed under the table's lock; without it the purge waits for
    // its next turn.
    if (!TableStore::LockTable(events)) {
        TableStore::CloseTable(events);
        return 0;
    }
    (void)TableStore::LoadRows(events);  // one read for the pass; without it rows are read one by one
    PurgeChoice choice = ChooseRows(events, pending, due, archiving, month, day);
    if (!choice.toArchive.empty()) ArchiveRows(eventsPath, choice.toArchive, pending, choice.removed);

    const int purged = static_cast<int>(std::count(choice.removed.begin(), choice.removed.end(), true));
    const bool rewritten = purged > 0 && TableStore::RewriteRows(events, RowsKept(choice.removed)) == 0;
    // The note goes once the events table no longer holds what the archive's last rows copy;
    // while the table could not be rewritten it stays for the next purge.
    if (rewritten || (purged == 0 && choice.toArchive.empty() && pending)) RemovePendingNote(eventsPath);

    TableStore::UnlockTable(events);
    TableStore::CloseTable(events);
    return rewritten ? purged : 0;
}

int MarkMissedForPurge(EventRows& rows, const std::vector<MissedAppointment>& missed) {
    const OccurrenceDate today{CurrentMonth(), CurrentDay(), CurrentYear()};
    if (missed.empty()) return 0;
    const std::optional<OccurrenceDate> lastRun = LastRunDate();

    int marked = 0;
    const int count = rows.EventCount();
    for (int n = 1; n <= count; ++n) {
        EventRecord record;
        ClearEvent(record);
        if (!rows.ReadEvent(n, record, nullptr) || !IsMissedAppointment(record, lastRun, today)) continue;
        const int month = FieldNumber(record.MONTH);
        const int day = FieldNumber(record.DAY);
        const bool listed = std::any_of(missed.begin(), missed.end(), [&](const MissedAppointment& entry) {
            if (entry.row == n && entry.month == month && entry.day == day) return true;
            return entry.month == month && entry.day == day &&
                   (entry.text.find(record.EVENT) != std::string::npos ||
                    entry.text.find(record.NAME) != std::string::npos);
        });
        if (!listed) continue;
        record.TYPE = MarkedAppointment;
        // Without notes the row keeps its NOTES block: no second copy of them in the memo file.
        if (rows.WriteEvent(n, record, nullptr) != 0) ++marked;
    }
    rows.EndPass();  // the table's lock goes with the pass
    return marked;
}

}  // namespace knot
