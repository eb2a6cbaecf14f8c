// Events, archive and holiday tables: the events list's columns, and a table whose rows are read
// and written as event records.
#pragma once

#include "core/EventRecord.h"
#include "storage/Table.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace knot {

// The columns of every events, archive and holiday table, in order.
const std::vector<FieldSpec>& EventColumns();

// A row as ReadAll gives it. Unreadable rows (a number column holding no number) come cleared.
enum class RowState { Live, Deleted, Unreadable };
struct EventRow {
    EventRecord record{};
    RowState state = RowState::Live;
};

// A row to append with its notes: the notes, when not empty, become a new memo and NOTES its
// block; with empty notes NOTES is 0, whatever the record held.
struct NewRow {
    EventRecord record{};
    NotesBuffer notes;
};

// A table of events. Columns are matched to the record's fields by name, whatever their case
// (the first column of a name only); fields without a column stay cleared, and columns without
// a field are left as the row held them (blank in a new row). The table's own verbs (Table) work
// on it as on any table; the ones here read and write rows as records, each in one pass under
// the lock as the table's verbs do.
class EventsTable : public Table {
public:
    EventsTable();
    explicit EventsTable(Table&& table);
    EventsTable(EventsTable&& other) noexcept;
    EventsTable& operator=(EventsTable&& other) noexcept;
    ~EventsTable();

    // As Table::Open.
    static EventsTable Open(std::string_view path);

    using Table::Append;
    using Table::ChangeRow;
    using Table::ReadAll;
    using Table::ReadRow;

    // One row as a record (see Table::ReadRow): texts come untrimmed, zero-terminated and cut to
    // the field, 8-bit texts read in the table's code page; NOTES is the memo block number.
    // Damaged when a column does not decode (the record cleared).
    TableResult ReadRow(int n, EventRecord& record, bool* deleted = nullptr);

    // Every row, decoded, one entry per row in order (see Table::ReadAll).
    TableResult ReadAll(std::vector<EventRow>& rows);

    // Appends the rows with their notes, all or none (see Table::Append).
    TableResult Append(const std::vector<NewRow>& rows);

    // Writes row n in place as a live row (see Table::ChangeRow). With newNotes given and not
    // empty, they are first stored as a new memo and NOTES set to its block (in record too);
    // otherwise NOTES is written as record holds it. BadValue for a number too wide for its
    // column.
    TableResult ChangeRow(int n, EventRecord& record, const NotesBuffer* newNotes = nullptr);

    // Table::PackMemos, with the NOTES column's memos kept whatever its type letter (rows are
    // read with their notes from it).
    TableResult PackMemos();

    // Which field of the record each column fills, for the table's columns as they are.
    struct Mapping;

private:
    std::unique_ptr<Mapping> mapping_;
};

}  // namespace knot
