// The program's tables: the current events list, the archive and the holiday table, by row.
#pragma once

#include "core/EventRecord.h"
#include "core/EventRows.h"
#include "storage/EventsTable.h"

#include <functional>
#include <memory>
#include <vector>

#include <string>
#include <string_view>

namespace knot {

// The directory of the program's tables, ending with "/". Process-wide; it defaults to the
// directory of the running executable, or the user's tables directory where that one can not
// be written (platform::TablesDirectory); tests and tools set their own, which then also holds
// the supplied files.
const std::string& ProgramDirectory();
void SetProgramDirectory(std::string directory);

// ProgramDirectory + the file name and extension of name (any directory in name dropped).
std::string ProgramFilePath(std::string_view name);
// The path of a file the program comes with (a sound, the help file): in the supplied files'
// directory (platform::SuppliedFilesDirectory), or in ProgramDirectory once that was set.
std::string SuppliedFilePath(std::string_view name);
// The file name of name without its directory ("\", "/" or a drive's ":") and its extension.
std::string BaseNameOf(std::string_view name);

enum class EventsList { Current, Archive };
// ProgramDirectory + base name of LastDataAn (default "KNOTAN") or LastArchive (default
// "KNOTARCH"); an empty setting gives an empty path.
std::string EventsListPath(EventsList which);
// Whether ProgramDirectory + base name of name + ".DBF" exists.
bool TableExists(std::string_view name);
// Creates the thirteen-column table when missing, then makes it the current list.
bool CreateEventsTable(std::string_view name);
// Creates the thirteen-column table when missing and changes no setting (the archive).
bool MakeEventsTable(std::string_view name);
// What EnsureEventsFile found: the current events table was there, was missing and has been
// made, or was missing and could not be made (a read-only or full program directory); or its
// name is not a regular file (a directory, a FIFO, a symbolic link that leads nowhere: Refused),
// or it is there but not an events table knot can read (Damaged). A refused or damaged table is
// left as it is.
// NoProgramDirectory: the program's own directory is not known (no /proc); nothing is made.
enum class EventsFileState { Existed, Created, NotCreated, Refused, Damaged, NoProgramDirectory };
// Makes sure the current events table exists (LastDataAn, "KNOTAN" when empty). A pack that a
// killed run left half-done is settled, and files that rewrites of a killed run left beside the
// tables and KNOT.INI are removed, first. A memo file (.DBT) found without its table is never
// replaced: it is moved aside under a name that says so before the new table is made.
EventsFileState EnsureEventsFile();
// What the last EnsureEventsFile has to say beyond its state, in words for the window and the
// command line, or empty: "KNOTAN.DBT had no table beside it; it is kept as
// KNOTAN-notes-without-table.DBT", "KNOTAN.DBF is not a regular file but a directory; it is left
// as it is", "KNOTAN.DBF is not an events table knot can read: ...; it is left as it is".
const std::string& EventsFileNotice();
// Whether the last EnsureEventsFile had to write LastDataAn and the settings file could not be
// written (a full disk, a read-only file).
bool EventsFileSettingNotWritten();
// Base name of the current events list, as EnsureEventsFile last found it.
const std::string& CurrentListName();

// Rows of the current events table; each call opens the table, works and closes it. Reads
// take no lock (a row is read as the file holds it); each change holds the table's lock across
// its read-decide-write, waited for up to two seconds, and fails (Busy, nothing written) when
// another holder keeps it. A change is all or none: what fails leaves the files as they were.
int EventCount();
bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes);
// Writes row n with its texts trimmed; notes, when given and neither empty nor NoMemo, as a new
// memo (NOTES then its block); otherwise the row keeps the NOTES record holds.
TableResult ChangeEvent(int n, EventRecord& record, const NotesBuffer* notes);
// ChangeEvent as the row interface has it: 1 done, 0 nothing written.
int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes);
// A new row at the end holding record (texts trimmed, no notes; a blank row without one):
// its number, 0 with the cause when nothing was added.
struct AppendedEvent {
    TableResult result;
    int number = 0;
};
AppendedEvent AppendEvent(const EventRecord& record);
AppendedEvent AppendEvent();
TableResult RemoveEvent(int n);
TableResult PackEventNotes();

// What makes two events the same for AddEventsOnce.
using EventKey = std::function<std::string(const EventRecord&)>;
struct EventsAdded {
    TableResult result;    // on failure no row was added
    int added = 0;
    int alreadyThere = 0;  // events whose key is that of a row there or of one added before
};
// Appends the events (texts trimmed) whose key no live row of the holiday table or the current
// events table and no event before them has, in one open of the table under its lock held from the reading of the
// rows to the last row added; all or none (Table::Append).
EventsAdded AddEventsOnce(const std::vector<NewRow>& events, const EventKey& identity);

// What decides for AddEventsOnce whether an event is held already, where a key is not enough:
// it learns every live row (texts trimmed) of the holiday table (listed beside the events; not
// again when it is the events list itself) and of the events table, and then, event by event,
// is asked about the event (by its index in the list and its trimmed record) and learns each
// one added.
class KnownEvents {
public:
    virtual ~KnownEvents() = default;
    virtual void Learn(const EventRecord& record) = 0;
    virtual bool Knows(std::size_t index, const EventRecord& record) = 0;
};
// The events are taken (moved) rather than copied: a calendar may hold many.
EventsAdded AddEventsOnce(std::vector<NewRow>&& events, KnownEvents& known);

// Rows of the holiday table (ProgramDirectory + "HOLIDAY").
int HolidayCount();
bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes);

// The row operations above as the row interface, for a row read outside a pass (drawing one line
// of the list): each call opens, locks, works on and closes its table.
class DirectEventRows : public EventRows {
public:
    int EventCount() override { return knot::EventCount(); }
    bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) override { return knot::ReadEvent(n, record, notes); }
    int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) override {
        return knot::WriteEvent(n, record, notes);
    }
    int HolidayCount() override { return knot::HolidayCount(); }
    bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) override {
        return knot::ReadHoliday(n, record, notes);
    }
    std::string CurrentListName() override { return knot::CurrentListName(); }
};

// The list builder's row interface over the real tables, for one pass over the rows: the
// tables are looked up (LastDataAn) once, when the object is made; each is opened and locked
// once, at its first use, and read whole into memory; markings and roll-overs are written
// through the same table object under the same lock. EndPass (or the object's end) closes them;
// after it, reads answer from the rows the pass read, with its own changes (notes no longer),
// and nothing is read or written again: the lines of a build are worded from the rows it read.
// When another program keeps the events table's lock longer than the lock's wait, the rows are
// read all the same and none is written (RowsWritable is false).
class TableEventRows : public EventRows {
public:
    TableEventRows();
    ~TableEventRows() override;
    TableEventRows(const TableEventRows&) = delete;
    TableEventRows& operator=(const TableEventRows&) = delete;
    int EventCount() override;
    bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) override;
    int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) override;
    int HolidayCount() override;
    bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) override;
    std::string CurrentListName() override;
    bool RowsWritable() override;
    void EndPass() override;
    // Whether the pass read the events table's rows (false when the table could not be opened
    // or read: the list was built without them).
    bool EventsRead() const;

private:
    struct PassTable;
    bool Open(PassTable& pass);
    bool ReadRow(PassTable& pass, int n, EventRecord& record, NotesBuffer* notes);
    static void Close(PassTable& pass);

    // The holiday table's rows: its own table, or the events table's when the holiday list is
    // itself the current list (one file is opened and locked once).
    PassTable& holidayTable() { return holidaysAreEvents_ ? *events_ : *holidays_; }

    std::unique_ptr<PassTable> events_;
    std::unique_ptr<PassTable> holidays_;
    bool holidaysAreEvents_ = false;
};

}  // namespace knot
