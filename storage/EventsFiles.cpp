// The program's tables: where they live, creation of the events list, row operations on it.
#include "storage/EventsFiles.h"

#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/ProgramFiles.h"
#include "platform/Profile.h"
#include "storage/EventsTable.h"
#include "storage/EventsTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace knot {
namespace {

std::optional<std::string>& ProgramDirectoryValue() {
    static std::optional<std::string> directory;
    return directory;
}

// Where the supplied files are, once ProgramDirectory was set.
std::optional<std::string>& SuppliedDirectoryValue() {
    static std::optional<std::string> directory;
    return directory;
}

std::string& CurrentListNameValue() {
    static std::string name;
    return name;
}

std::string& EventsFileNoticeValue() {
    static std::string notice;
    return notice;
}

bool& SettingsNotWrittenValue() {
    static bool failed = false;
    return failed;
}

// A new process finds its tables where platform::TablesDirectory says and has no current list name yet.
const platform::ProcessStateReset programDirectoryReset(
    "program directory",
    [] {
        ProgramDirectoryValue().reset();
        SuppliedDirectoryValue().reset();
        CurrentListNameValue().clear();
        EventsFileNoticeValue().clear();
        SettingsNotWrittenValue() = false;
    },
    [] { return "directory " + ProgramDirectoryValue().value_or("(beside the program)") + ", list '" + CurrentListNameValue() + "'"; });

// The part of name after its last directory separator ("\", "/" or a drive's ":").
std::string TablePath(std::string_view name) {
    std::string base = BaseNameOf(name);
    return base.empty() || ProgramDirectory().empty() ? std::string() : ProgramDirectory() + base;
}

bool NotesWanted(const NotesBuffer* notes) { return notes != nullptr && *notes != NoMemo; }

// The result of a change and then of the table's close: the first failure.
TableResult Closing(EventsTable& table, TableResult change) {
    const TableResult closed = table.Close();
    return change ? closed : change;
}

int CountRows(const std::string& path) {
    const EventsTable table = EventsTable::Open(path);
    return table.RowCount();
}

// Row n of an open table into record, texts trimmed, with its notes when they are wanted.
bool ReadOpenRow(EventsTable& table, int n, EventRecord& record, NotesBuffer* notes) {
    const bool wantNotes = NotesWanted(notes);
    if (wantNotes) notes->clear();
    bool deleted = false;
    if (!table.ReadRow(n, record, &deleted) || deleted) {
        ClearEvent(record);
        return false;
    }
    TrimEventTexts(record);
    if (wantNotes && record.NOTES != 0 && !table.ReadMemo(record.NOTES, *notes)) notes->clear();
    return true;
}

bool ReadEventRow(const std::string& path, int n, EventRecord& record, NotesBuffer* notes) {
    if (NotesWanted(notes)) notes->clear();
    EventsTable table = EventsTable::Open(path);
    const bool read = table.IsOpen() && ReadOpenRow(table, n, record, notes);
    if (!read) ClearEvent(record);
    return read;
}

// Row n of an open table with its notes, when given, as a new memo; all or none.
TableResult ChangeOpenRow(EventsTable& table, int n, EventRecord& record, const NotesBuffer* notes) {
    TrimEventTexts(record);
    return table.ChangeRow(n, record, NotesWanted(notes) ? notes : nullptr);
}

}  // namespace

const std::string& ProgramDirectory() {
    auto& directory = ProgramDirectoryValue();
    if (!directory) directory = platform::TablesDirectory();
    return *directory;
}

void SetProgramDirectory(std::string directory) {
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';
    SuppliedDirectoryValue() = directory;
    ProgramDirectoryValue() = std::move(directory);
}

std::string ProgramFilePath(std::string_view name) {
    // Without a program directory no file is named (never one of the current directory).
    if (ProgramDirectory().empty()) return {};
    return ProgramDirectory() + std::string(platform::FileNameOf(name));
}

std::string SuppliedFilePath(std::string_view name) {
    auto& directory = SuppliedDirectoryValue();
    if (!directory) directory = platform::SuppliedFilesDirectory();
    return *directory + std::string(platform::FileNameOf(name));
}

std::string BaseNameOf(std::string_view name) {
    std::string_view file = platform::FileNameOf(name);
    std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file);
}

std::string EventsListPath(EventsList which) {
    std::string value = which == EventsList::Current
                            ? settings::LastDataAn.Text()
                            : settings::LastArchive.Text();
    return TablePath(value);
}

bool TableExists(std::string_view name) {
    std::string path = TablePath(name);
    return !path.empty() && platform::FileExists(path + ".DBF");
}

bool MakeEventsTable(std::string_view name) {
    std::string base = BaseNameOf(name);
    if (base.empty()) return false;
    return TableExists(base) || Table::Create(ProgramDirectory() + base, EventColumns()).ok();
}

bool CreateEventsTable(std::string_view name) {
    if (!MakeEventsTable(name)) return false;
    // The table is made current; when the setting cannot be written it is not, and we say so.
    return settings::LastDataAn.Write(BaseNameOf(name));
}

namespace {

// What a name that is there but not a regular file is, in words; empty for a regular file or
// for no file at all.
std::string NotRegularFile(const std::string& path) {
    struct stat named{};
    if (::lstat(path.c_str(), &named) != 0) return "";
    struct stat target{};
    const bool leads = ::stat(path.c_str(), &target) == 0;
    if (S_ISLNK(named.st_mode) && !leads) return "a symbolic link that leads nowhere";
    const mode_t mode = leads ? target.st_mode : named.st_mode;
    if (S_ISREG(mode)) return "";
    const char* kind = S_ISDIR(mode) ? "a directory" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
                                                                                                : "a device";
    return S_ISLNK(named.st_mode) ? std::string("a symbolic link to ") + kind : std::string(kind);
}

// What keeps an open table from being an events table: a column an event's line is made of
// (NAME, EVENT, TYPE, DAY, MONTH) missing, or a column of the events list of another kind;
// empty when it has them. The other columns may be missing (their fields read as empty).
std::string EventsColumnsProblem(const EventsTable& table) {
    const std::vector<FieldSpec> fields = table.Fields();
    for (const FieldSpec& wanted : EventColumns()) {
        auto found = std::find_if(fields.begin(), fields.end(),
                                  [&](const FieldSpec& f) { return platform::SameNoCase(f.name, wanted.name); });
        const bool needed = wanted.name == "NAME" || wanted.name == "EVENT" || wanted.name == "TYPE" ||
                            wanted.name == "DAY" || wanted.name == "MONTH";
        if (found == fields.end() && !needed) continue;
        if (found == fields.end()) return "it has no column " + wanted.name;
        const bool fits = wanted.type == 'N' ? (found->type == 'N' || found->type == 'F') : found->type == wanted.type;
        if (!fits) return "its column " + wanted.name + " is of type " + std::string(1, found->type) + ", not " +
                          std::string(1, wanted.type);
    }
    return "";
}

// A memo file at base + ".DBT" without its table is moved aside, never replaced: to
// base + "-notes-without-table.DBT" (or "-2", "-3"... when that name is taken). The notice says
// where it went; false when it is there and could not be moved.
bool MoveLoneMemoAside(const std::string& base, std::string& notice) {
    const std::string memo = platform::FindExistingFile(base + ".DBT");
    if (memo.empty()) return true;
    const std::string memoName(platform::FileNameOf(memo));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string kept = base + "-notes-without-table" + (attempt == 1 ? "" : "-" + std::to_string(attempt)) +
                                 ".DBT";
        // A second name first, so that no file already there is replaced, then the old name goes.
        if (::link(memo.c_str(), kept.c_str()) != 0) {
            if (errno == EEXIST) continue;
            notice = memoName + " had no table beside it and cannot be moved aside (" + std::strerror(errno) +
                     "); no new table was made";
            return false;
        }
        ::unlink(memo.c_str());
        platform::SyncDirectoryOf(memo);
        notice = memoName + " had no table beside it; it is kept as " + std::string(platform::FileNameOf(kept));
        return true;
    }
    notice = memoName + " had no table beside it and cannot be moved aside; no new table was made";
    return false;
}

}  // namespace

const std::string& EventsFileNotice() { return EventsFileNoticeValue(); }

bool EventsFileSettingNotWritten() { return SettingsNotWrittenValue(); }

EventsFileState EnsureEventsFile() {
    if (ProgramDirectory().empty()) {
        EventsFileNoticeValue() = "cannot find the program's own directory (/proc/self/exe cannot be read)";
        return EventsFileState::NoProgramDirectory;
    }
    // A pack a killed run left half-done is settled first, from the staged files its marker
    // names; then what rewrites of a killed run left beside the tables and the settings goes.
    for (const std::string& marker : platform::ListFilesByExtension(ProgramDirectory(), "PCK"))
        (void)EventsTable::Open(ProgramDirectory() + BaseNameOf(marker));
    platform::RemoveStaleReplacements(ProgramDirectory());
    platform::RemoveStaleReplacements(platform::DirectoryOf(platform::ProfilePath()));
    SettingsNotWrittenValue() = false;
    if (settings::LastDataAn.StoredText().empty() && !settings::LastDataAn.Write(settings::LastDataAn.def))
        SettingsNotWrittenValue() = true;
    std::string name = settings::LastDataAn.Text();
    CurrentListNameValue() = BaseNameOf(name);
    std::string& notice = EventsFileNoticeValue();
    notice.clear();
    const std::string base = TablePath(name);
    if (base.empty()) return EventsFileState::NotCreated;
    const std::string tableName = BaseNameOf(name) + ".DBF";
    const std::string resolved = platform::ResolvePath(base + ".DBF");
    if (const std::string kind = NotRegularFile(resolved); !kind.empty()) {
        notice = tableName + " is not a regular file but " + kind + "; it is left as it is";
        return EventsFileState::Refused;
    }
    if (TableExists(name)) {
        const EventsTable table = EventsTable::Open(base);
        std::string problem = table.IsOpen() ? EventsColumnsProblem(table) : table.Damage();
        if (problem.empty() && !table.IsOpen() && table.OpenResult().failure != TableFailure::Busy)
            problem = std::string(FailureReason(table.OpenResult().failure));
        if (problem.empty()) return EventsFileState::Existed;
        notice = tableName + " is not an events table knot can read: " + problem + "; it is left as it is";
        return EventsFileState::Damaged;
    }
    if (!MoveLoneMemoAside(base, notice)) return EventsFileState::NotCreated;
    // The table counts as made when it exists afterwards, also when LastDataAn could not be
    // written back (it names the table already).
    if (MakeEventsTable(name) && !settings::LastDataAn.Write(BaseNameOf(name))) SettingsNotWrittenValue() = true;
    return TableExists(name) ? EventsFileState::Created : EventsFileState::NotCreated;
}

const std::string& CurrentListName() { return CurrentListNameValue(); }

int EventCount() { return CountRows(EventsListPath(EventsList::Current)); }

bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadEventRow(EventsListPath(EventsList::Current), n, record, notes);
}

TableResult ChangeEvent(int n, EventRecord& record, const NotesBuffer* notes) {
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, ChangeOpenRow(table, n, record, notes));
}

int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) { return ChangeEvent(n, record, notes) ? 1 : 0; }

AppendedEvent AppendEvent(const EventRecord& record) {
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return {table.OpenResult(), 0};
    NewRow row{record, {}};
    TrimEventTexts(row.record);
    const TableResult appended = table.Append({row});
    const int number = table.RowCount();
    const TableResult result = Closing(table, appended);
    return {result, result ? number : 0};
}

AppendedEvent AppendEvent() {
    EventRecord blank;
    ClearEvent(blank);
    return AppendEvent(blank);
}

TableResult RemoveEvent(int n) {
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, table.RemoveRow(n));
}

TableResult PackEventNotes() {
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, table.PackMemos());
}

namespace {

// Every live row of the table at path into known; nothing when it cannot be read.
void LearnRows(const std::string& path, KnownEvents& known) {
    EventsTable table = EventsTable::Open(path);
    std::vector<EventRow> rows;
    if (!table.IsOpen() || !table.ReadAll(rows)) return;
    for (EventRow& row : rows) {
        if (row.state != RowState::Live) continue;
        TrimEventTexts(row.record);
        known.Learn(row.record);
    }
}

}  // namespace

EventsAdded AddEventsOnce(std::vector<NewRow>&& events, KnownEvents& known) {
    EventsAdded outcome;
    const std::string eventsFile = platform::FindExistingFile(EventsListPath(EventsList::Current) + ".DBF");
    const std::string holidays = ProgramFilePath("HOLIDAY");
    if (eventsFile.empty() || eventsFile != platform::FindExistingFile(holidays + ".DBF")) LearnRows(holidays, known);
    // The table stays locked from the reading of its rows to the rows added, so no other writer
    // comes between the check for events already there and the new rows.
    std::size_t kept = 0;
    outcome.result = WithLockedTable<EventsTable>(EventsListPath(EventsList::Current), [&](EventsTable& table) {
        std::vector<EventRow> rows;
        if (TableResult read = table.ReadAll(rows); !read) return read;
        for (EventRow& row : rows) {
            if (row.state != RowState::Live) continue;
            TrimEventTexts(row.record);
            known.Learn(row.record);
        }
        // The events to add are moved to the front of the list, in their order.
        for (std::size_t i = 0; i < events.size(); ++i) {
            NewRow& event = events[i];
            TrimEventTexts(event.record);
            if (known.Knows(i, event.record)) {
                ++outcome.alreadyThere;
                continue;
            }
            known.Learn(event.record);
            if (kept != i) events[kept] = std::move(event);
            ++kept;
        }
        events.resize(kept);
        // The append commits the rows with the row count (the lock's end and the close write
        // nothing more after it).
        return table.Append(events);
    });
    const std::vector<NewRow>& added = events;
    if (outcome.result) {
        outcome.added = static_cast<int>(added.size());
    } else {
        outcome.alreadyThere = 0;
    }
    return outcome;
}

EventsAdded AddEventsOnce(const std::vector<NewRow>& events, const EventKey& identity) {
    // The events whose key is one of a row there or of one added before.
    struct Keys : KnownEvents {
        explicit Keys(const EventKey& key) : key_(key) {}
        void Learn(const EventRecord& record) override { keys_.insert(key_(record)); }
        bool Knows(std::size_t, const EventRecord& record) override { return keys_.count(key_(record)) != 0; }
        const EventKey& key_;
        std::set<std::string> keys_;
    } keys(identity);
    return AddEventsOnce(std::vector<NewRow>(events), keys);
}

int HolidayCount() { return CountRows(ProgramFilePath("HOLIDAY")); }

bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadEventRow(ProgramFilePath("HOLIDAY"), n, record, notes);
}

// One table of a pass: opened at its first use, with its lock; the table keeps its rows' bytes
// in memory from the pass's one read (ReadAll) on, and rows are decoded as they are read.
struct TableEventRows::PassTable {
    std::string path;
    bool opened = false;
    bool read = false;   // the table's rows are in memory
    bool ended = false;  // the pass is over: its lock has gone
    EventsTable table;
    TableLock lock;
};

TableEventRows::TableEventRows()
    : events_(std::make_unique<PassTable>()), holidays_(std::make_unique<PassTable>()) {
    events_->path = EventsListPath(EventsList::Current);
    holidays_->path = ProgramFilePath("HOLIDAY");
    const std::string eventsFile = platform::FindExistingFile(events_->path + ".DBF");
    holidaysAreEvents_ = !eventsFile.empty() && eventsFile == platform::FindExistingFile(holidays_->path + ".DBF");
}

TableEventRows::~TableEventRows() { EndPass(); }

// Opens the table once for the pass, locks it and reads all its rows in one go. A table whose
// lock another program keeps is read all the same; its rows are then not written.
bool TableEventRows::Open(PassTable& pass) {
    if (pass.opened) return pass.read;
    pass.opened = true;
    BasicLockedTable<EventsTable> locked = OpenLocked<EventsTable>(pass.path);
    pass.table = std::move(locked.table);
    pass.lock = std::move(locked.lock);
    if (!pass.table.IsOpen()) return false;
    if (!pass.table.ReadAll()) {
        (void)pass.lock.End();
        (void)pass.table.Close();
        return false;
    }
    pass.read = true;
    return true;
}

// The lock goes; the rows stay in memory: reads after the pass answer from them, without notes.
void TableEventRows::Close(PassTable& pass) {
    // The pass's changes are roll-overs and markings the next pass makes again; the date of
    // change is all the end writes.
    (void)pass.lock.End();
    pass.ended = true;
}

bool TableEventRows::EventsRead() const { return events_->read; }

int TableEventRows::EventCount() {
    return Open(*events_) ? events_->table.RowCount() : 0;
}

bool TableEventRows::ReadEvent(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadRow(*events_, n, record, notes);
}

int TableEventRows::WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) {
    if (!Open(*events_) || events_->ended || !events_->lock.held()) return 0;
    return ChangeOpenRow(events_->table, n, record, notes) ? 1 : 0;
}

int TableEventRows::HolidayCount() {
    PassTable& pass = holidayTable();
    return Open(pass) ? pass.table.RowCount() : 0;
}

bool TableEventRows::ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadRow(holidayTable(), n, record, notes);
}

bool TableEventRows::ReadRow(PassTable& pass, int n, EventRecord& record, NotesBuffer* notes) {
    if (NotesWanted(notes)) notes->clear();
    if (!Open(pass)) {
        ClearEvent(record);
        return false;
    }
    return ReadOpenRow(pass.table, n, record, pass.ended ? nullptr : notes);
}

bool TableEventRows::RowsWritable() {
    return !events_->table.IsOpen() || events_->ended || events_->lock.held();
}

void TableEventRows::EndPass() {
    Close(*events_);
    Close(*holidays_);
}

std::string TableEventRows::CurrentListName() { return knot::CurrentListName(); }

}  // namespace knot
