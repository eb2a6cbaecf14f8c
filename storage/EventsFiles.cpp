// The program's tables: where they live, creation of the events list, row operations on it.
#include "storage/EventsFiles.h"

#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/ProgramFiles.h"
#include "platform/Profile.h"
#include "storage/TableStore.h"

#include <optional>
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
std::string_view FileNameOf(std::string_view name) {
    std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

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

// Opens the table at path, locks it, runs work on it, unlocks and closes it, and returns what
// work returned; unopened when the table cannot be opened. A read goes on without the lock when
// another program keeps it longer than the lock's wait; a change (failed given) does not, and
// a change whose header could not be written at the end gives failed too.
template <typename Result, typename Work>
Result OnLockedTable(const std::string& path, Result unopened, Work work, std::optional<Result> failed = {}) {
    const TableHandle table = TableStore::OpenTable(path);
    if (table == NoTable) return unopened;
    if (!TableStore::LockTable(table) && failed) {
        TableStore::CloseTable(table);
        return *failed;
    }
    const Result result = work(table);
    const bool unlocked = TableStore::UnlockTable(table);
    const bool closed = TableStore::CloseTable(table);
    // A change whose header (date, row count) did not reach the table is a failed change.
    if (failed && !(unlocked && closed)) return *failed;
    return result;
}

int CountRows(const std::string& path) {
    return OnLockedTable(path, 0, [](TableHandle table) { return TableStore::RowCount(table); });
}

// Row n of an open table into record, texts trimmed, with its notes when they are wanted.
bool ReadOpenRow(TableHandle table, int n, EventRecord& record, NotesBuffer* notes) {
    const bool wantNotes = NotesWanted(notes);
    if (wantNotes) notes->clear();
    if (TableStore::ReadRow(table, n, record) != 0) {
        ClearEvent(record);
        return false;
    }
    TrimEventTexts(record);
    if (wantNotes && record.NOTES != 0 && TableStore::ReadMemo(table, record.NOTES, *notes) != 0) notes->clear();
    return true;
}

bool ReadEventRow(const std::string& path, int n, EventRecord& record, NotesBuffer* notes) {
    if (NotesWanted(notes)) notes->clear();
    const bool read = OnLockedTable(path, false, [&](TableHandle table) { return ReadOpenRow(table, n, record, notes); });
    if (!read) ClearEvent(record);
    return read;
}

// Row n of an open, locked table: its notes as a new memo when given, then the row.
int WriteOpenRow(TableHandle table, int n, EventRecord& record, const NotesBuffer* notes) {
    int result = 1;
    const std::uint32_t oldNotes = record.NOTES;
    if (NotesWanted(notes) && !notes->empty()) {
        std::uint32_t block = 0;
        if (TableStore::WriteMemo(table, block, *notes) == 0 && block != 0) record.NOTES = block;
        else result = -1;
    }
    if (TableStore::WriteRow(table, n, record) != 0) {
        record.NOTES = oldNotes;  // the row on disk still refers to its old notes
        result = 0;
    }
    return result;
}

int WriteEventRow(const std::string& path, int n, EventRecord& record, const NotesBuffer* notes) {
    TrimEventTexts(record);
    return OnLockedTable(
        path, 0, [&](TableHandle table) { return WriteOpenRow(table, n, record, notes); }, std::optional<int>(0));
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
    return ProgramDirectory() + std::string(FileNameOf(name));
}

std::string SuppliedFilePath(std::string_view name) {
    auto& directory = SuppliedDirectoryValue();
    if (!directory) directory = platform::SuppliedFilesDirectory();
    return *directory + std::string(FileNameOf(name));
}

std::string BaseNameOf(std::string_view name) {
    std::string_view file = FileNameOf(name);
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
    return TableExists(base) || TableStore::CreateTable(ProgramDirectory() + base, EventColumns()) == 0;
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

int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) {
    return WriteEventRow(EventsListPath(EventsList::Current), n, record, notes);
}

int AppendEvent() {
    return OnLockedTable(EventsListPath(EventsList::Current), -2, [](TableHandle table) {
        const int n = TableStore::AppendRow(table);
        EventRecord blank;
        ClearEvent(blank);
        return n < 1 || TableStore::WriteRow(table, n, blank) != 0 ? -1 : n;
    }, std::optional<int>(-1));
}

bool RemoveEvent(int n) {
    return OnLockedTable(EventsListPath(EventsList::Current), false,
                         [n](TableHandle table) { return TableStore::RemoveRow(table, n) == 0; },
                         std::optional<bool>(false));
}

bool PackEventNotes() {
    return OnLockedTable(EventsListPath(EventsList::Current), false,
                         [](TableHandle table) { return TableStore::PackMemos(table) == 0; },
                         std::optional<bool>(false));
}

int HolidayCount() { return CountRows(ProgramFilePath("HOLIDAY")); }

bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadEventRow(ProgramFilePath("HOLIDAY"), n, record, notes);
}

TableEventRows::TableEventRows()
    : events_{EventsListPath(EventsList::Current)}, holidays_{ProgramFilePath("HOLIDAY")} {
    const std::string eventsFile = platform::FindExistingFile(events_.path + ".DBF");
    holidaysAreEvents_ = !eventsFile.empty() && eventsFile == platform::FindExistingFile(holidays_.path + ".DBF");
}

TableEventRows::~TableEventRows() { EndPass(); }

// Opens the table once for the pass, locks it and reads all its rows in one go. A table whose
// lock another program keeps is read all the same; its rows are then not written.
TableHandle TableEventRows::Open(PassTable& table) {
    if (table.opened) return table.handle;
    table.opened = true;
    table.handle = TableStore::OpenTable(table.path);
    if (table.handle == NoTable) return NoTable;
    table.locked = TableStore::LockTable(table.handle);
    if (TableStore::LoadRows(table.handle) != 0) {
        TableStore::CloseTable(table.handle);
        table.handle = NoTable;
    }
    return table.handle;
}

void TableEventRows::Close(PassTable& table) {
    if (table.handle != NoTable) {
        TableStore::UnlockTable(table.handle);
        TableStore::CloseTable(table.handle);
    }
    table.handle = NoTable;
}

int TableEventRows::EventCount() {
    const TableHandle table = Open(events_);
    return table == NoTable ? 0 : TableStore::RowCount(table);
}

bool TableEventRows::ReadEvent(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadRow(events_, n, record, notes);
}

int TableEventRows::WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) {
    const TableHandle table = Open(events_);
    if (table == NoTable || !events_.locked) return 0;
    TrimEventTexts(record);
    return WriteOpenRow(table, n, record, notes);
}

int TableEventRows::HolidayCount() {
    const TableHandle table = Open(holidayTable());
    return table == NoTable ? 0 : TableStore::RowCount(table);
}

bool TableEventRows::ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) {
    return ReadRow(holidayTable(), n, record, notes);
}

bool TableEventRows::ReadRow(PassTable& table, int n, EventRecord& record, NotesBuffer* notes) {
    const TableHandle handle = Open(table);
    if (handle == NoTable) {
        ClearEvent(record);
        if (NotesWanted(notes)) notes->clear();
        return false;
    }
    return ReadOpenRow(handle, n, record, notes);
}

bool TableEventRows::RowsWritable() { return events_.handle == NoTable || events_.locked; }

void TableEventRows::EndPass() {
    Close(events_);
    Close(holidays_);
}

std::string TableEventRows::CurrentListName() { return knot::CurrentListName(); }

}  // namespace knot
