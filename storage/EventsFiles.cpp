// The program's tables: where they live, creation of the events list, row operations on it.
#include "storage/EventsFiles.h"

#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/ProgramFiles.h"
#include "platform/Profile.h"
#include "storage/Table.h"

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

// A new process finds its tables where platform::TablesDirectory says and has no current list name yet.
const platform::ProcessStateReset programDirectoryReset(
    "program directory",
    [] {
        ProgramDirectoryValue().reset();
        SuppliedDirectoryValue().reset();
        CurrentListNameValue().clear();
    },
    [] { return "directory " + ProgramDirectoryValue().value_or("(beside the program)") + ", list '" + CurrentListNameValue() + "'"; });

// The part of name after its last directory separator ("\", "/" or a drive's ":").
std::string TablePath(std::string_view name) {
    std::string base = BaseNameOf(name);
    return base.empty() ? std::string() : ProgramDirectory() + base;
}

bool NotesWanted(const NotesBuffer* notes) { return notes != nullptr && *notes != NoMemo; }

// The columns of every events, archive and holiday table.
const std::vector<FieldSpec>& EventColumns() {
    static const std::vector<FieldSpec> columns = {
        {"NAME", 'C', 80, 0},    {"ADDRESS1", 'C', 80, 0}, {"ADDRESS2", 'C', 80, 0}, {"ADDRESS3", 'C', 80, 0},
        {"PHONE", 'C', 40, 0},   {"EVENT", 'C', 80, 0},    {"TYPE", 'N', 8, 0},      {"DAY", 'N', 8, 0},
        {"MONTH", 'N', 8, 0},    {"MINUTES", 'N', 8, 0},   {"HOURS", 'N', 8, 0},     {"STARTYR", 'N', 8, 0},
        {"NOTES", 'M', 10, 0},
    };
    return columns;
}

// The result of a change and then of the table's close: the first failure.
TableResult Closing(Table& table, TableResult change) {
    const TableResult closed = table.Close();
    return change ? closed : change;
}

int CountRows(const std::string& path) {
    const Table table = Table::Open(path);
    return table.RowCount();
}

// Row n of an open table into record, texts trimmed, with its notes when they are wanted.
bool ReadOpenRow(Table& table, int n, EventRecord& record, NotesBuffer* notes) {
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
    Table table = Table::Open(path);
    const bool read = table.IsOpen() && ReadOpenRow(table, n, record, notes);
    if (!read) ClearEvent(record);
    return read;
}

// Row n of an open table with its notes, when given, as a new memo; all or none.
TableResult ChangeOpenRow(Table& table, int n, EventRecord& record, const NotesBuffer* notes) {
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

EventsFileState EnsureEventsFile() {
    // What rewrites of a killed run left beside the tables and the settings goes first.
    platform::RemoveStaleReplacements(ProgramDirectory());
    platform::RemoveStaleReplacements(platform::DirectoryOf(platform::ProfilePath()));
    if (settings::LastDataAn.StoredText().empty())
        settings::LastDataAn.Write(settings::LastDataAn.def);
    std::string name = settings::LastDataAn.Text();
    CurrentListNameValue() = BaseNameOf(name);
    if (TableExists(name)) return EventsFileState::Existed;
    // The table counts as made when it exists afterwards, also when LastDataAn could not be
    // written back (it names the table already).
    CreateEventsTable(name);
    return TableExists(name) ? EventsFileState::Created : EventsFileState::NotCreated;
}

const std::string& CurrentListName() { return CurrentListNameValue(); }

int EventCount() { return CountRows(EventsListPath(EventsList::Current)); }

bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadEventRow(EventsListPath(EventsList::Current), n, record, notes);
}

TableResult ChangeEvent(int n, EventRecord& record, const NotesBuffer* notes) {
    Table table = Table::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, ChangeOpenRow(table, n, record, notes));
}

int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) { return ChangeEvent(n, record, notes) ? 1 : 0; }

AppendedEvent AppendEvent(const EventRecord& record) {
    Table table = Table::Open(EventsListPath(EventsList::Current));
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
    Table table = Table::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, table.RemoveRow(n));
}

TableResult PackEventNotes() {
    Table table = Table::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) return table.OpenResult();
    return Closing(table, table.PackMemos());
}

namespace {

// Every live row of the table at path into known; nothing when it cannot be read.
void LearnRows(const std::string& path, KnownEvents& known) {
    Table table = Table::Open(path);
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
    Table table = Table::Open(EventsListPath(EventsList::Current));
    if (!table.IsOpen()) {
        outcome.result = table.OpenResult();
        return outcome;
    }
    // The table stays locked from the reading of its rows to the rows added, so no other writer
    // comes between the check for events already there and the new rows.
    TableLock lock = table.Lock();
    if (!lock.held()) {
        outcome.result = lock.result();
        return outcome;
    }
    {
        std::vector<EventRow> rows;
        if (TableResult read = table.ReadAll(rows); !read) {
            outcome.result = read;
            return outcome;
        }
        for (EventRow& row : rows) {
            if (row.state != RowState::Live) continue;
            TrimEventTexts(row.record);
            known.Learn(row.record);
        }
    }
    // The events to add are moved to the front of the list, in their order.
    std::size_t kept = 0;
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
    std::vector<NewRow>& added = events;
    // The append commits the rows with the row count: its result alone says whether they are
    // there (the lock's end and the close write nothing more).
    outcome.result = table.Append(added);
    (void)lock.End();
    (void)table.Close();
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
    Table table;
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
    pass.table = Table::Open(pass.path);
    if (!pass.table.IsOpen()) return false;
    pass.lock = pass.table.Lock();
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
