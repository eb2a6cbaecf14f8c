// The parts of a table object shared by the files that implement it (not for other code).
#pragma once

#include "storage/Table.h"

#include "platform/Files.h"
#include "platform/ProcessState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knot {

// The files of an open table and what is known of them. Shared with the lock scopes taken on
// it, so a scope that outlives its table finds the files closed (fd -1) and reaches none.
struct Table::State {
    std::string basePath;  // as opened, without extension
    std::string dbfPath, dbtPath;
    int fd = -1;
    int memoFd = -1;       // opened on first use: most reads want no memos
    bool writable = false;
    bool memoWritable = false;
    dbf::Header header;
    std::vector<std::uint8_t> rawHeader;  // the header bytes exactly as stored
    std::string damage;                   // what ReadHeader found wrong, in words
    std::uint64_t columnsStamp = 0;       // new at every header read (TableColumns::stamp)
    std::uint32_t count = 0;              // rows on disk
    bool changed = false;                 // the date of the last change is due in the header
    bool scope = false;                   // a TableLock scope is open on the table
    std::unique_ptr<platform::ByteLock> lock;
    // The rows' bytes as ReadAll read them under the lock, for a rewrite under the same lock;
    // forgotten when the lock goes or the table changes.
    std::vector<char> keptRows;
    bool rowsKept = false;

    bool open() const { return fd >= 0; }
    bool locked() const { return lock && lock->locked(); }
    void CloseFiles() {
        lock.reset();  // release before the descriptor goes
        if (fd >= 0) ::close(fd);
        if (memoFd >= 0) ::close(memoFd);
        fd = memoFd = -1;
    }
    ~State() { CloseFiles(); }
};

namespace tableparts {

using State = Table::State;
using dbf::Field;
using dbf::Header;
using platform::ReadAt;
using platform::WriteAt;

// Buffered sequential writing into a replacement file.
class Writer {
public:
    explicit Writer(platform::ReplacementFile& file) : file_(file) {}
    bool Put(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), p, p + size);
        return buffer_.size() < (1u << 16) || Flush();
    }
    bool Flush() {
        if (!ok_) return false;
        ok_ = file_.Append(buffer_.data(), buffer_.size());
        written_ += buffer_.size();
        buffer_.clear();
        return ok_;
    }
    std::uint64_t written() const { return written_ + buffer_.size(); }
private:
    platform::ReplacementFile& file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    bool ok_ = true;
};

enum class MemoRead { Ended, Unended, Beyond, Failed };

// Header byte 14 is 1 while an append is under way: the rows past the count are then the
// append's own, and an append that was killed left them. Other programs leave the byte 0, and
// the rows past the count of a table without the mark (another program's append, written
// before its count, or an end-of-file byte) are left alone.
constexpr std::size_t AppendMarkAt = 14;

// A memo file's length and its next-free-block word, as they are before an append, to put back
// when the append fails.
struct MemoUndo {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint8_t word[4] = {};
    bool wordRead = false;
};

// The encoded memos of an append, to go at the memo file's end from block start.
struct MemoAppend {
    std::uint32_t start = 0;
    std::uint64_t next = 0;  // the block after them
    std::vector<std::uint8_t> bytes;

    // Adds the memo of text; its block, or 0 for an empty text. The text is cut at
    // MemoLimit - 1 characters and at a zero byte; an end-of-file byte (0x1A) inside it, which
    // would end the memo, is stored as a blank.
    std::uint32_t Add(std::string_view text) {
        text = text.substr(0, std::min(text.find('\0'), MemoLimit - 1));
        if (text.empty()) return 0;
        std::string stored(text);
        std::replace(stored.begin(), stored.end(), static_cast<char>(dbf::EndOfFile), ' ');
        const std::vector<std::uint8_t> memo = dbf::EncodeMemo(stored);
        const std::uint64_t block = next;
        next += memo.size() / dbf::MemoBlockSize;
        bytes.insert(bytes.end(), memo.begin(), memo.end());
        return block > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(block);
    }
    bool fits() const { return next <= 0xFFFFFFFFull; }
};

// A stamp no header read had before (TableColumns::stamp).
std::uint64_t NewColumnsStamp();

// The columns as a verb gives them to a codec for rows rows.
TableColumns ColumnsOf(const State& t, std::size_t rows);

std::optional<std::uint64_t> SizeOf(int fd);

// Opens an existing file for reading and writing, or for reading when it cannot be written.
// The name is tried as given first and then looked up whatever its case.
int OpenExisting(const std::string& path, std::string& opened, bool& writable);

unsigned ModeOf(int fd);

// The failure a write that just failed stands for, from errno.
TableResult WriteFailure();

TableResult ReadFailure();

std::uint64_t RowOffset(const State& t, std::uint32_t n);

// The end of the last counted row: the length the table file has when nothing is past it.
std::uint64_t RowsEnd(const State& t);

bool ReadRawRow(const State& t, std::uint32_t n, char* out);

// Every counted row's bytes, in one read.
bool ReadRawRows(const State& t, std::vector<char>& rows);

void ForgetKeptRows(State& t);

// Reads every counted row into memory for the scope, unless they are there already.
TableResult KeepRows(State& t);

// Row n's bytes among the rows kept for the scope; nullptr when they are not kept.
const char* KeptRow(const State& t, std::uint32_t n);

// Row n's bytes: from the rows kept for the scope, or read from the file into buffer.
const char* RowBytes(const State& t, std::uint32_t n, std::vector<char>& buffer);

std::string_view Stored(const State& t, const char* row, std::size_t column);

void ReachedWriteStep(WriteStep step);

bool ValidRow(const State& t, int n);

TableResult EncodeGeneric(const State& t, const TableRow& row, char* raw);

// Writes row n in place; when the write fails the row's old bytes are put back.
TableResult StoreRowInPlace(State& t, int n, const char* raw, const char* old);

// The header of a new table of these columns, dated today; nothing when a column is invalid.
std::optional<Header> NewHeaderOf(const std::vector<FieldSpec>& specs);

// Whether anything at all is at path: a file of any kind, or a symbolic link, also one that
// leads nowhere.
bool NameTaken(const std::string& path);

// Puts a new file in place under a name nothing has: link() refuses a name that is taken;
// where links are not supported, a rename that refuses it too, or (where the file system has
// no such rename) one made when the name is free. The temporary name goes with file.
bool PlaceNewFile(platform::ReplacementFile& file, const std::string& path);

bool PackPending(const State& t);

// Under the table's lock: finishes or undoes a pack a killed process left (see PendingPack.h).
// Damaged when its files are neither the old pair nor the new one; they are left as they are.
TableResult SettlePendingPack(const State& t);

// Puts new descriptors in place of the table's (after its files were replaced). lock, when
// given, is the lock already taken on the new table file; otherwise the lock is taken again on
// it when it was held.
void ReplaceDescriptors(State& t, int fd, int memoFd, std::unique_ptr<platform::ByteLock> lock = nullptr);

// Reads the start of a file into bytes, at most its size; bytes ends as long as what was read.
bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes);

// Reads and checks the header of the open table file and counts its rows. A header that cannot
// be trusted, or a row count the file does not hold (a file cut short), is Damaged, with its
// cause in words in t.damage.
TableResult ReadHeader(State& t);

bool AppendMarked(const State& t);

// Under the lock: cuts off what a killed append left past the counted rows (rows, part of a
// row), so that readers that read to the end of the file (dbfread) see the rows counted, and
// takes the mark away. Only when the table can be written; otherwise knot reads the counted
// rows all the same.
void CutKilledAppend(State& t);

// Once the lock is held: the table as it now is. Another program may have put a new file in
// place since the table was opened (the lock was then taken on the old one) or appended rows;
// the file is opened again when its name leads elsewhere, and the header and count read afresh.
TableResult Refresh(State& t);

// Takes the table's lock, waiting for it a short time, and brings the table up to date.
TableResult TakeLock(State& t);

// Writes the date of the last change into the header, when one is due. Called while the lock
// is still held.
TableResult FlushHeader(State& t);

// Writes the pending date and lets the lock go.
TableResult ReleaseLock(State& t);

// The memo's text from block up to its end mark, at most limit bytes (a longer memo is cut and
// counts as ended). Unended: the file ends first; text then holds what was there.
MemoRead GatherMemo(int memoFd, std::uint32_t block, std::size_t limit, std::string& text);

// Opens the memo file of a table that has one, when it is first needed. A missing memo file
// leaves the rows readable; only the memos are out of reach.
TableResult OpenMemo(State& t);

// Gets the memo file ready for an append: opened, its length and word noted.
TableResult StartMemoAppend(State& t, MemoUndo& undo, MemoAppend& memos);

// Puts the memo file back as it was: its length, then its word.
void UndoMemoAppend(const MemoUndo& undo);

// Writes the memos past the memo file's end and then its next free block.
TableResult WriteMemos(const MemoAppend& memos, const MemoUndo& undo);

// Appends encoded rows (count of them in raw) and their memos, all or none; see Table::Append.
// The header is marked first (byte 14), then the memos and rows go past the ends, and one
// write of header bytes 1..14 (date, count, the mark taken away) commits them.
TableResult AppendEncoded(State& t, const std::vector<char>& raw, std::uint32_t rows, const MemoAppend& memos,
                          const MemoUndo& undo);

// The lock for one verb: the scope's when a TableLock holds it, else taken for the verb and let
// go (the date written first) by Finish or at the end. A change fails when the lock is not had;
// a read goes on without it.
class VerbLock {
public:
    VerbLock(State& t, bool change) : t_(t) {
        if (!t.open()) {
            result_ = Failed(TableFailure::Closed);
        } else if (t.locked()) {
        } else if (t.scope) {
            if (change) result_ = Failed(TableFailure::Busy);
            else if (TableResult header = ReadHeader(t); !header) result_ = header;
        } else {
            TableResult taken = TakeLock(t);
            own_ = taken.ok();
            if (change || taken.failure != TableFailure::Busy) result_ = taken;
            else if (TableResult header = ReadHeader(t); !header) result_ = header;
        }
        if (change && result_.ok() && !t.writable) result_ = Failed(TableFailure::ReadOnly);
    }
    ~VerbLock() {
        if (own_) (void)ReleaseLock(t_);
    }
    VerbLock(const VerbLock&) = delete;
    VerbLock& operator=(const VerbLock&) = delete;

    // Whether the verb may go on.
    TableResult result() const { return result_; }
    // The verb's result, or the header's failure when the verb went well and the date did not.
    TableResult Finish(TableResult verb) {
        if (!own_) return verb;
        own_ = false;
        TableResult header = ReleaseLock(t_);
        return verb.ok() ? header : verb;
    }

private:
    State& t_;
    bool own_ = false;
    TableResult result_ = TableOk;
};

}  // namespace tableparts
}  // namespace knot
