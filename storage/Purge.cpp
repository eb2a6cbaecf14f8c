// The purge of marked appointments into the archive, its schedule and its recovery, and the marking of missed appointments.
#include "storage/Purge.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include <fcntl.h>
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
    return platform::ReplaceFile(path, text, platform::ReplacementMode(path));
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
bool ReadNotesOf(EventsTable& table, EventRecord& record, NotesBuffer& notes) {
    notes.clear();
    TrimEventTexts(record);
    return record.NOTES == 0 || table.ReadMemo(record.NOTES, notes).ok();
}

// The rows of the archive from firstRow on (those a purge cut short had appended), by key.
std::unordered_map<std::string, int> CopiesInArchive(const PendingCopies& pending) {
    std::unordered_map<std::string, int> copies;
    EventsTable archive = EventsTable::Open(pending.archivePath);
    std::vector<EventRow> rows;
    if (!archive.ReadAll(rows)) return copies;
    NotesBuffer notes;
    for (std::size_t n = static_cast<std::size_t>(pending.firstRow); n <= rows.size(); ++n) {
        EventRow& row = rows[n - 1];
        if (row.state == RowState::Live && ReadNotesOf(archive, row.record, notes))
            ++copies[RowKey(row.record, notes)];
    }
    return copies;
}

// The archive table the rows go to, made when missing; empty when there is none to write to.
// Making it changes no setting: the current list stays what it was even when the purge is
// stopped halfway.
std::string ReadyArchive(const std::string& eventsPath) {
    const std::string archivePath = EventsListPath(EventsList::Archive);
    if (archivePath.empty() || !MakeEventsTable(platform::FileNameOf(archivePath))) return {};
    // An archive that is the events table itself is no archive.
    const std::string archiveFile = platform::FindExistingFile(archivePath + ".DBF");
    if (archiveFile.empty() || archiveFile == platform::FindExistingFile(eventsPath + ".DBF")) return {};
    return archivePath;
}

// Copies the rows with their notes into the archive in one append, all or none, noting first
// where the copies begin; sets removed for each row when they were copied. The archive's files
// are on disk when this returns ok.
TableResult ArchiveRows(const std::string& eventsPath, const std::vector<MarkedRow>& rows,
                        const std::optional<PendingCopies>& pending, std::vector<bool>& removed) {
    const std::string archivePath = ReadyArchive(eventsPath);
    if (archivePath.empty()) return Failed(TableFailure::Missing);
    const TableResult copied = WithLockedTable<EventsTable>(archivePath, [&](EventsTable& archive) {
        // Copies of an earlier purge still waiting in this archive are counted from their start.
        PendingCopies note{archivePath, archive.RowCount() + 1};
        if (pending && pending->archivePath == archivePath) note.firstRow = std::min(note.firstRow, pending->firstRow);
        if (!WritePendingNote(eventsPath, note)) return WriteFailureOf(errno);
        std::vector<NewRow> copies;
        copies.reserve(rows.size());
        for (const MarkedRow& row : rows) copies.push_back(NewRow{row.record, row.notes});
        // The append commits the copies with the row count (the lock's end and the close write
        // nothing more after it).
        const TableResult appended = archive.Append(copies);
        // Nothing was copied: a note of this purge alone goes again (an earlier one stays).
        if (!appended && !pending) RemovePendingNote(eventsPath);
        return appended;
    });
    if (!copied) return copied;
    const std::string file = platform::FindExistingFile(archivePath + ".DBF");
    const std::string memo = platform::FindExistingFile(archivePath + ".DBT");
    // Copies that may not be on disk are no copies yet.
    if (file.empty() || !SyncPath(file) || (!memo.empty() && !SyncPath(memo))) return WriteFailureOf(errno);
    for (const MarkedRow& row : rows) removed[static_cast<std::size_t>(row.number)] = true;
    return TableOk;
}

bool IsPurgeable(const EventRecord& r, int todayMonth, int todayDay) {
    return HasType(r.TYPE, MarkedAppointment) && !(r.MONTH == todayMonth && r.DAY == todayDay);
}

// What a purge does with the rows of the events table.
struct PurgeChoice {
    std::vector<bool> removed;         // by row number: the rows that leave the events table
    std::vector<MarkedRow> toArchive;  // the rows to copy into the archive before they leave
};

// Chooses, from the rows of the locked events table, the rows that leave it: the copies a purge
// cut short had made already, and, when the purge is due, the purgeable rows (to the archive
// when archiving; a row whose notes cannot be read then stays).
PurgeChoice ChooseRows(EventsTable& events, std::vector<EventRow>& rows, const std::optional<PendingCopies>& pending,
                       bool due, bool archiving, int month, int day) {
    const int count = static_cast<int>(rows.size());
    PurgeChoice choice{std::vector<bool>(static_cast<std::size_t>(count) + 1, false), {}};
    std::unordered_map<std::string, int> copied;
    if (pending) copied = CopiesInArchive(*pending);
    MarkedRow row;
    for (int n = 1; n <= count; ++n) {
        const EventRow& stored = rows[static_cast<std::size_t>(n - 1)];
        if (stored.state != RowState::Live || !HasType(stored.record.TYPE, MarkedAppointment)) continue;
        row.record = stored.record;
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

namespace {

// The purge of the events table at eventsPath: the rows a cut-short purge had copied already and,
// when due, the purgeable rows.
PurgeOutcome PurgeTable(const std::string& eventsPath, const std::optional<PendingCopies>& pending, bool due,
                        int month, int day) {
    PurgeOutcome outcome;
    const bool archiving = settings::Archive.IsOne();
    // The rows are chosen and removed under the table's lock; without it the purge waits for
    // its next turn.
    int purged = 0, wanted = 0;
    bool rewritten = false;
    outcome.events = WithLockedTable<EventsTable>(eventsPath, [&](EventsTable& events) {
        std::vector<EventRow> rows;
        if (TableResult read = events.ReadAll(rows); !read) return read;
        PurgeChoice choice = ChooseRows(events, rows, pending, due, archiving, month, day);
        if (!choice.toArchive.empty()) {
            outcome.archive = ArchiveRows(eventsPath, choice.toArchive, pending, choice.removed);
            outcome.archiveName = std::string(platform::FileNameOf(EventsListPath(EventsList::Archive))) + ".DBF";
        }
        purged = static_cast<int>(std::count(choice.removed.begin(), choice.removed.end(), true));
        wanted = purged + (outcome.archive ? 0 : static_cast<int>(choice.toArchive.size()));
        const TableResult rewrite = purged > 0 ? events.Rewrite(RowsKept(choice.removed)) : TableOk;
        rewritten = purged > 0 && rewrite.ok();
        // The note goes once the events table no longer holds what the archive's last rows copy;
        // while the table could not be rewritten it stays for the next purge.
        if (rewritten || (purged == 0 && choice.toArchive.empty() && pending)) RemovePendingNote(eventsPath);
        return rewrite;
    });
    outcome.purged = rewritten ? purged : 0;
    outcome.kept = wanted - outcome.purged;
    return outcome;
}

}  // namespace

PurgeOutcome PurgeAppointments() {
    const std::string eventsPath = EventsListPath(EventsList::Current);
    if (eventsPath.empty() || ListModeOf(CurrentListName()) != ListMode::Events ||
        ListModeOf(platform::FileNameOf(eventsPath)) != ListMode::Events)
        return {};

    const int month = CurrentMonth();
    const int day = CurrentDay();
    const int year = CurrentYear();
    const int today = DayNumber(month, day, year);
    const PurgeTurn turn =
        PurgeTurnOf({month, day, year}, settings::LstPurge.Number(), settings::PurgeDays.Number(), LastRunDate());
    if (turn == PurgeTurn::StartSchedule) settings::LstPurge.Write(today);
    const std::optional<PendingCopies> pending = ReadPendingNote(eventsPath);
    const bool due = turn == PurgeTurn::Due;
    if (!due && !pending) return {};
    const PurgeOutcome outcome = PurgeTable(eventsPath, pending, due, month, day);
    // The purge's day is today once it has done its work; until then it stays due.
    if (due && !outcome.failed()) settings::LstPurge.Write(today);
    return outcome;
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
