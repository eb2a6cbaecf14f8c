// The program's tables: the current events list, the archive and the holiday table, by row.
#pragma once

#include "core/EventRecord.h"
#include "core/EventRows.h"

#include <string>
#include <string_view>

namespace knot {

// The directory of the program's files, ending with "/". Process-wide; it defaults to the
// directory of the running executable; tests and tools set their own.
const std::string& ProgramDirectory();
void SetProgramDirectory(std::string directory);

// ProgramDirectory + the file name and extension of name (any directory in name dropped).
std::string ProgramFilePath(std::string_view name);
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
// 0 when the current events table exists, 1 when it had to be created.
int EnsureEventsFile();
// Base name of the current events list, as EnsureEventsFile last found it.
const std::string& CurrentListName();

// Rows of the current events table; each call opens, locks, works, unlocks and closes.
int EventCount();
bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes);
int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes);
// Number of the new blank row; -1 when writing failed; -2 when the table cannot be opened.
int AppendEvent();
bool RemoveEvent(int n);
bool PackEventNotes();

// Rows of the holiday table (ProgramDirectory + "HOLIDAY").
int HolidayCount();
bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes);

// The operations above as the list builder's row interface, for one pass over the rows: the
// tables are looked up (LastDataAn) once, when the object is made, not again for every row.
class TableEventRows : public EventRows {
public:
    TableEventRows();
    int EventCount() override;
    bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) override;
    int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) override;
    int HolidayCount() override;
    bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) override;
    std::string CurrentListName() override;

private:
    std::string eventsPath_;
    std::string holidayPath_;
};

}  // namespace knot
