// One open dBASE III table: its files and lock, and the verbs that read and change it under the lock.
#pragma once

#include "storage/DbfFile.h"
#include "storage/TableResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace knot {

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

// A memo's text is at most MemoLimit - 1 characters, read and written.
inline constexpr std::size_t MemoLimit = 30000;

// The columns of an open table as a verb gives them to a row codec, once the lock is taken and
// the header read: stamp stays the same while the table keeps the header it was given with
// (a codec that maps its own record onto the columns maps them again when it changes); rows is
// how many rows the verb decodes or encodes.
struct TableColumns {
    const std::vector<dbf::Field>& fields;
    int codePage = 0;  // of the header's language driver (platform/CodePages), 0 when none
    std::uint64_t stamp = 0;
    std::size_t rows = 0;
};

// A caller's own form of a table's rows. A verb that takes one calls Bind first and then
// Decode or Encode for each of its rows, by index from 0, in order.
class RowCodec {
public:
    virtual void Bind(const TableColumns& columns) = 0;
    // Row index from its stored bytes (the deletion byte first, then the columns at their
    // offsets); false when a column does not decode.
    virtual bool Decode(std::size_t index, const char* row) = 0;
    // Row index into row, which holds the row's bytes before (newRow false) or blanks (newRow
    // true: every column is then to be written, the deletion byte included). memoBlock, when
    // given, is the block of the row's new memo (0 for one whose text is empty).
    virtual TableResult Encode(std::size_t index, const std::uint32_t* memoBlock, char* row, bool newRow) = 0;

protected:
    ~RowCodec() = default;
};

// The points a pack and an append pass, for tests that stop the process there as a kill would.
// AppendWritten: an append's memos and rows are written past the ends, its count not yet.
enum class WriteStep { MarkerWritten, NewFilesComplete, MemoRenamed, TableRenamed, MarkerRemoved, AppendWritten };

class TableLock;

// An open table. It owns its table file, its memo file (opened when memos are first read or
// written, so the rows of a table whose memo file is missing stay readable) and its lock. It
// is moved, never copied; a moved-from, closed or never-opened object touches no file: every
// operation on it fails with TableFailure::Closed. Paths are given without extension (".DBF"
// and ".DBT" are added; an existing file is found whatever the case of its name). Rows are
// numbered from 1.
//
// The lock is an fcntl write lock of the table file's first byte, waited for up to
// platform::LockWaitMilliseconds. Whenever it is taken, the header and count are read afresh
// (and the file opened again when another program has put a new one in its place), so what is
// decided under it is decided on the table as it is. An append marks the header (byte 14) while
// its rows are past the count; when a killed append left the mark, its rows past the count are
// cut off then (and at the next Open that can take the lock), so every dBASE reader, dbfread
// too, which reads to the end of the file, sees the rows knot sees. Rows past the count without
// the mark (another program's append on its way) are left alone.
//
// Each verb below holds the lock across its own read-decide-write. Within a TableLock scope it
// works under that scope's lock; outside one it takes the lock itself and lets it go at its
// end, the header's date of change written first. A verb that changes the table fails (Busy,
// nothing written) when the lock cannot be had; a read then goes on without it.
class Table {
public:
    Table();
    ~Table();  // closes; Close() is how a caller learns whether the last header write worked
    Table(Table&& other) noexcept;
    Table& operator=(Table&& other) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Makes the table (and its memo file when a column is a memo) with no rows. Both files are
    // written whole beside their names and then put in place, so a failure or kill leaves
    // neither. Exists when a table of that name is there already, BadColumns for an invalid
    // column.
    static TableResult Create(std::string_view path, const std::vector<FieldSpec>& fields);

    // Opens the table; IsOpen() false and OpenResult() the cause when it cannot be opened or its
    // header cannot be trusted. A table that cannot be written is opened for reading (changes
    // then fail ReadOnly). A pack of the table that was cut short (its PCK marker is there and
    // no process holds the lock) is finished first; rows past the count are cut off when the
    // lock can be had.
    static Table Open(std::string_view path);

    bool IsOpen() const;
    // Why the table is not open: Closed for a closed or moved-from object.
    TableResult OpenResult() const;
    // For a table that did not open Damaged: what is wrong, in words ("the version byte is 0x41,
    // not a dBASE III table's", "the header counts 9 rows but the file holds 4 (it was cut
    // short)"); empty otherwise.
    const std::string& Damage() const;
    // The table file as opened (resolved path, with extension); empty when closed.
    const std::string& FilePath() const;
    // Rows as of the last open or lock; 0 when closed.
    int RowCount() const;
    std::vector<FieldSpec> Fields() const;
    // The code page the header's language driver names (platform/CodePages), 0 when none or
    // closed: the texts of generic rows that are not UTF-8 are in it.
    int CodePage() const;

    // Takes the lock for a read-decide-write that spans several verbs (see TableLock).
    [[nodiscard]] TableLock Lock();

    // One row, read from the file as it is, or from the rows ReadAll keeps for a scope (no lock
    // is taken; for a reader of one line, for a pass over rows read with ReadAll, and for tables
    // no program changes). deleted, when given, tells whether the row is marked so. NoSuchRow
    // outside 1..count; Damaged when a column does not decode (row then cleared). The codec form
    // decodes the row as its index 0.
    TableResult ReadRow(int n, TableRow& row, bool* deleted = nullptr);
    TableResult ReadRow(int n, RowCodec& codec, bool* deleted = nullptr);

    // The text of the memo at block, up to its end mark and at most MemoLimit - 1 characters
    // (8-bit text read in the table's code page and given as UTF-8). NoSuchRow for block 0 or a
    // block beyond the file, Damaged for a memo that reaches the end of the file without its end
    // mark, NotesMissing without a memo file; text is then untouched.
    TableResult ReadMemo(std::uint32_t block, std::string& text);

    // ---- The verbs ----------------------------------------------------------------------------

    // Every row in one read of the file. The first form keeps the rows' bytes in memory, and so
    // does the second within a TableLock scope, until the table is next locked (a new scope or a
    // verb outside one) or changed, but for ChangeRow, which keeps them in step: ReadRow then
    // reads from there (also after the scope ended, for a pass that words its lines from the
    // rows it read), and a Rewrite under the same scope's lock writes from there, so a
    // read-decide-rewrite reads the table once. The second form also decodes every row with
    // codec (row n as index n - 1); a row that does not decode is the codec's to mark, and the
    // read goes on.
    TableResult ReadAll();
    TableResult ReadAll(RowCodec& codec);

    // Appends the rows at the end, with their memos, all or none: the header is marked (byte
    // 14), the memos go past the memo file's end and the rows past the last row, then the memo
    // file's next free block, and last the header's row count and date with the mark taken away
    // in one write. When anything fails, both files are cut back (ftruncate) to their lengths
    // before and the bytes written in place are put back, which needs no room on the disk: the
    // files are byte for byte as before (DiskFull, FileTooLarge). A kill before the count is
    // written leaves marked rows past the count, cut off at the next lock or open; memos written
    // for them stay unreferenced until the next pack. No rows write nothing. The codec form
    // appends rows encoded by codec, each given the block of its memo: memos holds one text per
    // row (empty: none; cut at MemoLimit - 1 characters and at a zero byte), or is empty for rows
    // without memos.
    TableResult Append(std::size_t rows, const std::vector<std::string_view>& memos, RowCodec& codec);
    // The same for rows in their generic form (memo columns as the block numbers given).
    TableResult Append(const std::vector<TableRow>& rows);

    // Rewrites the table with the rows of the given numbers, in the given order; rows not named
    // are left out. Each row's bytes are kept as stored, its memo number included, so memos stay
    // with their rows. The new table is written beside the old one and renamed into place, so a
    // failure or a kill leaves either the old or the new table. NoSuchRow, with nothing changed,
    // for a number outside 1..count or named twice.
    TableResult Rewrite(const std::vector<std::uint32_t>& keep);
    // Rewrite without row n: the following rows move up by one.
    TableResult RemoveRow(int n);

    // Writes row n in place, in one write. The codec form encodes it (as its index 0) over the
    // row's bytes before; with newMemo given and not empty, it is first stored as a new memo and
    // the codec given its block. All or none: when the row cannot be written its old bytes are
    // put back and the memo file is cut back. NoSuchRow, BadValue (a value too wide for its
    // column). The date of change is written when the lock goes.
    TableResult ChangeRow(int n, RowCodec& codec, const std::string* newMemo = nullptr);
    TableResult ChangeRow(int n, const TableRow& row);

    // Rewrites the memo file with only the memos the rows refer to and renumbers the memo
    // columns, both files written beside the old ones and renamed into place; a failure leaves
    // the old pair. The previous memo file is kept with the extension "BAK". OK at once for a
    // table without memos. A kill at any point leaves the old pair or the new pair once the next Open
    // has run (see the pending-pack marker in Table.cpp). The first column of each name in
    // blockColumns holds memo block numbers too, whatever its type letter.
    TableResult PackMemos(const std::vector<std::string_view>& blockColumns = {});

    // Writes the date of change when it is due, lets the lock go and closes the files. The
    // object is closed whatever the result; a second Close is ok.
    TableResult Close();

    // Calls hook at each step of every later pack and append (nullptr: none).
    static void SetWriteStepHookForTesting(void (*hook)(WriteStep));

    struct State;

private:
    friend class TableLock;
    std::shared_ptr<State> state_;
    TableFailure openFailure_ = TableFailure::Closed;
    int openError_ = 0;
    std::string damage_;
};

// The lock of a table held for a scope: from Table::Lock() until End() (or the object's end).
// held() tells whether it was had; when not (Busy: another holder kept it; Closed), verbs that
// change the table fail while the scope lasts and reads go on without the lock. End() writes
// the header's pending date of change and lets the lock go: its result says whether the header
// reached the disk, and a caller that changed the table reads it. The destructor of a scope
// that was not ended does the same and drops the result. A scope is moved, never copied; it
// stays valid after its table is closed (its End then reaches no file and gives Closed).
class TableLock {
public:
    TableLock() = default;
    ~TableLock();
    TableLock(TableLock&& other) noexcept;
    TableLock& operator=(TableLock&& other) noexcept;
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool held() const { return held_; }
    // ok when held; else why not.
    TableResult result() const { return result_; }
    TableResult End();

private:
    friend class Table;
    std::shared_ptr<Table::State> state_;
    bool held_ = false;
    TableResult result_ = Failed(TableFailure::Closed);
};

// A table opened and locked for a scope: the lock is held when result is ok; when it is not
// (Busy: another holder keeps it), the table is still open for reading, as a verb outside a
// scope would read it. End() ends the lock (the header's date written first) and closes the
// table: the first failure of the two. Moved, never copied. T is Table or a table type made
// over one (with its own static Open).
template <typename T>
struct BasicLockedTable {
    T table;
    TableLock lock;
    TableResult result = Failed(TableFailure::Closed);  // the open's failure, or the lock's
    TableResult End() {
        const TableResult ended = lock.End();
        const TableResult closed = table.Close();
        return ended ? closed : ended;
    }
};
using LockedTable = BasicLockedTable<Table>;

// Opens the table at path (as T::Open) and takes its lock (as Table::Lock).
template <typename T = Table>
BasicLockedTable<T> OpenLocked(std::string_view path) {
    BasicLockedTable<T> locked;
    locked.table = T::Open(path);
    if (!locked.table.IsOpen()) {
        locked.result = locked.table.OpenResult();
        return locked;
    }
    locked.lock = locked.table.Lock();
    locked.result = locked.lock.held() ? TableOk : locked.lock.result();
    return locked;
}

// Opens the table at path, takes its lock, runs work on it under the lock, ends the lock and
// closes the table. The first failure of these: the open, the lock (work is not run then),
// work's own result, the lock's end, the close.
template <typename T = Table, typename Work>
TableResult WithLockedTable(std::string_view path, Work&& work) {
    BasicLockedTable<T> locked = OpenLocked<T>(path);
    if (!locked.result) return locked.result;
    const TableResult worked = work(locked.table);
    const TableResult ended = locked.End();
    return worked ? ended : worked;
}

}  // namespace knot
