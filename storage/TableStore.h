// The program's access to its dBASE III tables: open, lock, read and write rows and memos, close.
#pragma once

#include "core/EventRecord.h"
#include "storage/DbfFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knot {

// An open table; -1 (NoTable) when opening failed.
using TableHandle = int;
inline constexpr TableHandle NoTable = -1;

// One column of a new table. Memo columns ('M') are made 10 wide, date columns 8, logical 1.
struct FieldSpec {
    std::string name;  // at most 10 characters
    char type = 'C';   // C N F D L M
    int width = 0;
    int decimals = 0;
};

// A row in its generic form: one decoded value per column, in column order. Character columns
// come untrimmed; numeric columns as numbers; memo columns as block numbers.
using TableRow = dbf::Row;
using TableValue = dbf::FieldValue;

// The points a pack passes, for tests that stop the process there as a kill would.
enum class PackStep { MarkerWritten, NewFilesComplete, MemoRenamed, TableRenamed, MarkerRemoved };

// Every operation takes a path without extension (".DBF" and ".DBT" are added; an existing
// file is found whatever the case of its name) or a handle from OpenTable. Operations on a
// handle that is not open fail. Rows are numbered from 1.
class TableStore {
public:
    // Creates the table (and its memo file when a column is a memo) with no rows. Fails (-1)
    // when a table of that name exists already, a column is invalid or the files cannot be made.
    static int CreateTable(std::string_view path, const std::vector<FieldSpec>& fields);

    // Opens the table. -1 when the table is missing or unreadable or its header cannot be
    // trusted. The memo file of a 0x83 table is opened when notes are first read or written, so
    // the rows of a table whose memo file is missing stay readable. A table that cannot be
    // written is opened for reading; writes to it then fail. A pack of the table that was cut
    // short (its PCK marker is there and no process holds the lock) is finished first.
    static TableHandle OpenTable(std::string_view path);

    // The lock of the table file's first byte, waited for up to two seconds; false when another
    // holder keeps it. Once it is held the header and row count are read afresh (and the file
    // opened again when another program has put a new one in its place), so what is decided
    // under the lock is decided on the table as it is. Every write takes the lock itself when
    // the handle does not hold it, and fails when it cannot; the lock is then held until
    // UnlockTable or CloseTable.
    static bool LockTable(TableHandle handle);
    // Writes the pending header change (date, and the count when this handle changed it), then
    // lets the lock go. False when the header could not be written.
    static bool UnlockTable(TableHandle handle);
    static bool IsLocked(TableHandle handle);

    // Reads every row into memory in one read, for a pass over the whole table: ReadRow is
    // then served from memory and WriteRow writes through to the file. Taking the lock again
    // or replacing the file (RemoveRow, PackMemos) drops the copy.
    static int LoadRows(TableHandle handle);

    // Rows in the table (a row appended but not yet written included).
    static int RowCount(TableHandle handle);

    // The columns of an open table; empty for a bad handle.
    static std::vector<FieldSpec> Fields(TableHandle handle);

    // 0 a live row; 1 a row marked as deleted; -1 when n is outside 1..count or the row
    // cannot be read or decoded (the record is then cleared). Columns are matched to the
    // record's fields by name; texts come untrimmed and zero-terminated (cut to the field),
    // NOTES is the memo block number. Fields without a column stay cleared.
    static int ReadRow(TableHandle handle, int n, EventRecord& record);
    static int ReadRow(TableHandle handle, int n, TableRow& row);

    // Writes row n (1..count, or the row just appended) as a live row in one write. Columns
    // without a field of the record keep what the row held. -1 when nothing was written: a
    // bad row number, a number too wide for its column, or a failed write.
    static int WriteRow(TableHandle handle, int n, const EventRecord& record);
    static int WriteRow(TableHandle handle, int n, const TableRow& row);

    // Makes room for a new row at the end: returns its number (count + 1). Nothing reaches
    // the disk until the row is written with WriteRow. -1 when the table cannot be written.
    static int AppendRow(TableHandle handle);

    // Removes row n; the following rows move up by one and the file shrinks by one row. The
    // table is rewritten beside itself and then put in place, so a failure leaves it as it was.
    static int RemoveRow(TableHandle handle, int n);

    // Rewrites the table with the rows of the given numbers, in the given order; rows not named
    // are left out. Each row's bytes are kept as stored, its memo number included, so notes stay
    // with their rows. The table is written beside itself and renamed into place, so a failure
    // or a kill leaves either the old or the new table. The handle stays open (and locked, when
    // it was). -1, with nothing changed, for a number outside 1..count or named twice.
    static int RewriteRows(TableHandle handle, const std::vector<std::uint32_t>& rows);

    // The text of the memo at block, up to its end mark and at most NotesLimit - 1 characters.
    // -1, leaving buffer untouched, for block 0, a block beyond the memo file or a memo that
    // reaches the end of the file without its end mark.
    static int ReadMemo(TableHandle handle, std::uint32_t block, NotesBuffer& buffer);

    // Stores text as a new memo at the end of the memo file and sets block to its first block.
    // The text is cut at NotesLimit - 1 characters and at a zero byte; an end-of-file byte
    // (0x1A) inside it, which would end the memo, is stored as a blank. An empty text writes
    // nothing and sets block to 0.
    static int WriteMemo(TableHandle handle, std::uint32_t& block, std::string_view text);

    // Rewrites the memo file with only the memos the rows refer to and renumbers the memo
    // columns. The previous memo file is kept with the extension "BAK". The table stays open
    // under the same handle, locked. 0 also for a table without memos. A kill at any point
    // leaves the old pair or the new pair once the next OpenTable has run (see the marker in
    // TableStore.cpp).
    static int PackMemos(TableHandle handle);

    // Closes the table. When it changed, today's date goes into its header, and the row count
    // when this handle changed it; a count another program changed meanwhile is left alone.
    // False when that header change could not be written (the table is closed all the same).
    static bool CloseTable(TableHandle handle);

    // Calls hook at each step of every later pack (nullptr: none).
    static void SetPackStepHookForTesting(void (*hook)(PackStep));
};

}  // namespace knot
