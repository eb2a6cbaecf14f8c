// The table object over dBASE III files: its files, row I/O, creation and the verbs under the lock.
#include "storage/TableState.h"

#include "platform/Clock.h"
#include "platform/CodePages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot {
namespace tableparts {
namespace {

void (*&WriteStepHook())(WriteStep) {
    static void (*hook)(WriteStep) = nullptr;
    return hook;
}

// A new process stops at no step.
const platform::ProcessStateReset writeStepHookReset(
    "table write steps", [] { WriteStepHook() = nullptr; },
    [] { return std::string(WriteStepHook() ? "a hook at every step" : "no hook"); });

}  // namespace

std::optional<std::uint64_t> SizeOf(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Opens an existing file for reading and writing, or for reading when it cannot be written.
// The name is tried as given first and then looked up whatever its case.
int OpenExisting(const std::string& path, std::string& opened, bool& writable) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string name = attempt == 0 ? path : platform::FindExistingFile(path);
        if (name.empty()) return -1;
        int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        writable = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            opened = name;
            return fd;
        }
        if (errno != ENOENT && errno != ENOTDIR) return -1;
    }
    return -1;
}

unsigned ModeOf(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return platform::NewFileMode();
    return st.st_mode & 07777;
}

// The failure a write that just failed stands for, from errno.
TableResult WriteFailure() { return WriteFailureOf(errno); }

TableResult ReadFailure() { return Failed(TableFailure::ReadFailed, errno); }

std::uint64_t RowOffset(const State& t, std::uint32_t n) {
    return t.header.headerLength + static_cast<std::uint64_t>(n - 1) * t.header.rowLength;
}

// The end of the last counted row: the length the table file has when nothing is past it.
std::uint64_t RowsEnd(const State& t) { return RowOffset(t, t.count + 1); }

bool ReadRawRow(const State& t, std::uint32_t n, char* out) {
    return ReadAt(t.fd, out, t.header.rowLength, RowOffset(t, n));
}

// Every counted row's bytes, in one read.
bool ReadRawRows(const State& t, std::vector<char>& rows) {
    rows.resize(static_cast<std::size_t>(t.count) * t.header.rowLength);
    return rows.empty() || ReadAt(t.fd, rows.data(), rows.size(), t.header.headerLength);
}

void ForgetKeptRows(State& t) {
    t.keptRows.clear();
    t.keptRows.shrink_to_fit();
    t.rowsKept = false;
}

// Reads every counted row into memory for the scope, unless they are there already.
TableResult KeepRows(State& t) {
    if (t.rowsKept) return TableOk;
    if (!ReadRawRows(t, t.keptRows)) {
        const TableResult failed = ReadFailure();
        ForgetKeptRows(t);
        return failed;
    }
    t.rowsKept = true;
    return TableOk;
}

// Row n's bytes among the rows kept for the scope; nullptr when they are not kept.
const char* KeptRow(const State& t, std::uint32_t n) {
    if (!t.rowsKept || static_cast<std::size_t>(n) * t.header.rowLength > t.keptRows.size()) return nullptr;
    return t.keptRows.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength;
}

// Row n's bytes: from the rows kept for the scope, or read from the file into buffer.
const char* RowBytes(const State& t, std::uint32_t n, std::vector<char>& buffer) {
    if (const char* kept = KeptRow(t, n)) return kept;
    buffer.resize(t.header.rowLength);
    return ReadRawRow(t, n, buffer.data()) ? buffer.data() : nullptr;
}

std::string_view Stored(const State& t, const char* row, std::size_t column) {
    const Field& f = t.header.fields[column];
    return std::string_view(row + f.offset, f.width);
}

std::uint64_t NewColumnsStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

TableColumns ColumnsOf(const State& t, std::size_t rows) {
    return TableColumns{t.header.fields, platform::CodePageOfLanguageDriver(t.header.languageDriver),
                        t.columnsStamp, rows};
}

void ReachedWriteStep(WriteStep step) {
    if (WriteStepHook()) WriteStepHook()(step);
}

bool ValidRow(const State& t, int n) { return n >= 1 && static_cast<std::uint32_t>(n) <= t.count; }

TableResult EncodeGeneric(const State& t, const TableRow& row, char* raw) {
    if (row.size() != t.header.fields.size()) return Failed(TableFailure::BadValue);
    raw[0] = ' ';
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Field& f = t.header.fields[i];
        if (!dbf::EncodeField(f, row[i], raw + f.offset)) return Failed(TableFailure::BadValue);
    }
    return TableOk;
}

// Writes row n in place; when the write fails the row's old bytes are put back.
TableResult StoreRowInPlace(State& t, int n, const char* raw, const char* old) {
    const std::uint64_t at = RowOffset(t, static_cast<std::uint32_t>(n));
    if (WriteAt(t.fd, raw, t.header.rowLength, at)) {
        t.changed = true;
        if (t.rowsKept)
            std::memcpy(t.keptRows.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength, raw,
                        t.header.rowLength);
        return TableOk;
    }
    const TableResult failed = WriteFailure();
    (void)WriteAt(t.fd, old, t.header.rowLength, at);
    return failed;
}

// The header of a new table of these columns, dated today; nothing when a column is invalid.
std::optional<Header> NewHeaderOf(const std::vector<FieldSpec>& specs) {
    std::vector<Field> fields;
    for (const FieldSpec& s : specs) {
        if (s.width < 0 || s.width > 255 || s.decimals < 0 || s.decimals > 255) return std::nullopt;
        Field f;
        f.name = s.name;
        f.type = s.type;
        f.width = static_cast<std::size_t>(s.width);
        f.decimals = s.decimals;
        fields.push_back(std::move(f));
    }
    platform::LocalTime now = platform::Now();
    return dbf::NewHeader(std::move(fields), now.year, now.month, now.day);
}

// Whether anything at all is at path: a file of any kind, or a symbolic link, also one that
// leads nowhere.
bool NameTaken(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Puts a new file in place under a name nothing has: link() refuses a name that is taken;
// where links are not supported, a rename that refuses it too, or (where the file system has
// no such rename) one made when the name is free. The temporary name goes with file.
bool PlaceNewFile(platform::ReplacementFile& file, const std::string& path) {
    if (::link(file.path().c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    if (::fsync(file.fd()) == 0 &&
        ::renameat2(AT_FDCWD, file.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    if (NameTaken(path)) {
        errno = EEXIST;
        return false;
    }
    return file.Commit();
}

// ---------------------------------------------------------------------------------------------
// The steps of a pack.

}  // namespace tableparts

using namespace tableparts;

void Table::SetWriteStepHookForTesting(void (*hook)(WriteStep)) { WriteStepHook() = hook; }

TableResult Table::Create(std::string_view path, const std::vector<FieldSpec>& specs) {
    if (path.empty()) return Failed(TableFailure::Missing);
    std::optional<Header> header = NewHeaderOf(specs);
    if (!header) return Failed(TableFailure::BadColumns);

    std::string base(path);
    std::string dbfPath = platform::ResolvePath(base + ".DBF");
    if (dbfPath.empty()) return Failed(TableFailure::Missing);
    // Nothing is ever made over a name that is taken: not over a table, nor over anything else
    // of its name (a directory, a FIFO, a symbolic link), nor over a memo file left without one.
    if (platform::FileExists(dbfPath)) return Failed(TableFailure::Exists);
    if (NameTaken(dbfPath)) return Failed(TableFailure::CannotOpen, EEXIST);
    if (header->hasMemo() && NameTaken(platform::ResolvePath(base + ".DBT"))) return Failed(TableFailure::Exists);
    platform::TreatFileSizeLimitAsWriteError();

    // Both files are written whole beside their names first; then the memo file takes its name
    // and the table appears after it (never over one that appeared meanwhile), so a table is
    // never there without its memo file, not even after a kill. Whatever fails, neither file is
    // left behind.
    const unsigned mode = platform::NewFileMode();
    platform::ReplacementFile memo;
    std::string dbtPath;
    if (header->hasMemo()) {
        dbtPath = platform::ResolvePath(base + ".DBT");
        if (dbtPath.empty() || !memo.Create(dbtPath, mode)) return WriteFailure();
        std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
        if (!memo.Append(block0.data(), block0.size()) || ::fsync(memo.fd()) != 0) return WriteFailure();
    }
    platform::ReplacementFile table;
    if (!table.Create(dbfPath, mode)) return WriteFailure();
    std::vector<std::uint8_t> bytes = dbf::EncodeHeader(*header, true);
    if (!table.Append(bytes.data(), bytes.size()) || ::fsync(table.fd()) != 0) return WriteFailure();
    if (header->hasMemo() && !PlaceNewFile(memo, dbtPath))
        return errno == EEXIST ? Failed(TableFailure::Exists, EEXIST) : WriteFailure();
    if (!PlaceNewFile(table, dbfPath)) {
        const TableResult failed = errno == EEXIST ? Failed(TableFailure::Exists, EEXIST) : WriteFailure();
        // Another creation's table may have come first: it keeps the memo file it found.
        if (header->hasMemo() && !platform::FileExists(dbfPath) && platform::IsFileAt(memo.fd(), dbtPath))
            ::unlink(dbtPath.c_str());
        return failed;
    }
    platform::SyncDirectoryOf(dbfPath);
    return TableOk;
}

Table::Table() = default;

Table::~Table() { (void)Close(); }

Table::Table(Table&& other) noexcept
    : state_(std::move(other.state_)), openFailure_(other.openFailure_), openError_(other.openError_),
      damage_(std::move(other.damage_)) {
    other.openFailure_ = TableFailure::Closed;
    other.openError_ = 0;
}

Table& Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        (void)Close();
        state_ = std::move(other.state_);
        openFailure_ = other.openFailure_;
        openError_ = other.openError_;
        damage_ = std::move(other.damage_);
        other.openFailure_ = TableFailure::Closed;
        other.openError_ = 0;
    }
    return *this;
}

Table Table::Open(std::string_view path) {
    Table table;
    auto fail = [&table](TableResult why) {
        if (why.failure == TableFailure::Damaged && table.state_) table.damage_ = table.state_->damage;
        table.state_.reset();
        table.openFailure_ = why.failure;
        table.openError_ = why.error;
        return std::move(table);
    };
    if (path.empty()) return fail(Failed(TableFailure::Missing));
    platform::TreatFileSizeLimitAsWriteError();
    auto state = std::make_shared<State>();
    State& t = *state;
    table.state_ = state;
    std::string base(path);
    t.fd = OpenExisting(base + ".DBF", t.dbfPath, t.writable);
    if (t.fd < 0) return fail(Failed(errno == ENOENT || errno == ENOTDIR ? TableFailure::Missing
                                                                         : TableFailure::CannotOpen, errno));

    // A pack that was cut short is finished first, under the table's lock (a pack that is
    // still running holds it; its marker is then left alone).
    if (PackPending(t)) {
        platform::ByteLock lock(t.fd);
        const TableResult settled =
            lock.LockWithin(platform::LockWaitMilliseconds) ? SettlePendingPack(t) : TableOk;
        lock.Unlock();
        if (!settled) {
            t.damage = "a pack of its notes was cut short and its files have changed since";
            return fail(settled);
        }
        ::close(t.fd);
        t.fd = OpenExisting(t.dbfPath, t.dbfPath, t.writable);
        if (t.fd < 0) return fail(Failed(TableFailure::Missing, errno));
    }

    t.basePath = base;
    if (TableResult header = ReadHeader(t); !header) return fail(header);
    // What a killed append left past the count goes now, under the lock.
    if (t.writable && AppendMarked(t)) {
        if (TakeLock(t).ok()) (void)ReleaseLock(t);
    }
    table.openFailure_ = TableFailure::None;
    return table;
}

bool Table::IsOpen() const { return state_ && state_->open(); }

TableResult Table::OpenResult() const {
    if (IsOpen()) return TableOk;
    return state_ ? Failed(TableFailure::Closed) : Failed(openFailure_, openError_);
}

const std::string& Table::Damage() const {
    static const std::string none;
    return IsOpen() ? none : damage_;
}

const std::string& Table::FilePath() const {
    static const std::string none;
    return IsOpen() ? state_->dbfPath : none;
}

int Table::RowCount() const { return IsOpen() ? static_cast<int>(state_->count) : 0; }

std::vector<FieldSpec> Table::Fields() const {
    std::vector<FieldSpec> specs;
    if (IsOpen())
        for (const Field& f : state_->header.fields)
            specs.push_back({f.name, f.type, static_cast<int>(f.width), f.decimals});
    return specs;
}

int Table::CodePage() const {
    return IsOpen() ? platform::CodePageOfLanguageDriver(state_->header.languageDriver) : 0;
}

TableResult Table::ReadRow(int n, TableRow& row, bool* deleted) {
    row.clear();
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (!ValidRow(t, n)) return Failed(TableFailure::NoSuchRow);
    std::vector<char> buffer;
    const char* raw = RowBytes(t, static_cast<std::uint32_t>(n), buffer);
    if (!raw) return ReadFailure();
    row.resize(t.header.fields.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!dbf::DecodeField(t.header.fields[i], Stored(t, raw, i), row[i])) {
            row.clear();
            return Failed(TableFailure::Damaged);
        }
    if (deleted) *deleted = raw[0] == '*';
    return TableOk;
}

TableResult Table::ReadRow(int n, RowCodec& codec, bool* deleted) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (!ValidRow(t, n)) return Failed(TableFailure::NoSuchRow);
    std::vector<char> buffer;
    const char* raw = RowBytes(t, static_cast<std::uint32_t>(n), buffer);
    if (!raw) return ReadFailure();
    codec.Bind(ColumnsOf(t, 1));
    if (!codec.Decode(0, raw)) return Failed(TableFailure::Damaged);
    if (deleted) *deleted = raw[0] == '*';
    return TableOk;
}

TableResult Table::ReadAll() {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, false);
    if (!lock.result()) return lock.result();
    return lock.Finish(KeepRows(t));
}

TableResult Table::ReadAll(RowCodec& codec) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, false);
    if (!lock.result()) return lock.result();
    std::vector<char> read;
    if (t.scope) {
        if (TableResult kept = KeepRows(t); !kept) return lock.Finish(kept);
    } else if (!ReadRawRows(t, read)) {
        return lock.Finish(ReadFailure());
    }
    const std::vector<char>& raw = t.scope ? t.keptRows : read;
    codec.Bind(ColumnsOf(t, t.count));
    for (std::uint32_t i = 0; i < t.count; ++i)
        (void)codec.Decode(i, raw.data() + static_cast<std::size_t>(i) * t.header.rowLength);
    return lock.Finish(TableOk);
}

TableResult Table::Append(std::size_t count, const std::vector<std::string_view>& memoTexts, RowCodec& codec) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (count == 0) return lock.Finish(TableOk);
    if (!memoTexts.empty() && memoTexts.size() != count) return lock.Finish(Failed(TableFailure::BadValue));
    MemoUndo undo;
    MemoAppend memos;
    const bool withMemos =
        std::any_of(memoTexts.begin(), memoTexts.end(), [](std::string_view text) { return !text.empty(); });
    if (withMemos)
        if (TableResult ready = StartMemoAppend(t, undo, memos); !ready) return lock.Finish(ready);
    std::vector<char> raw(count * t.header.rowLength, ' ');
    codec.Bind(ColumnsOf(t, count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t block = memoTexts.empty() || memoTexts[i].empty() ? 0 : memos.Add(memoTexts[i]);
        if (TableResult encoded = codec.Encode(i, &block, raw.data() + i * t.header.rowLength, true); !encoded)
            return lock.Finish(encoded);
    }
    return lock.Finish(AppendEncoded(t, raw, static_cast<std::uint32_t>(count), memos, undo));
}

TableResult Table::Append(const std::vector<TableRow>& rows) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    std::vector<char> raw(rows.size() * t.header.rowLength, ' ');
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (TableResult encoded = EncodeGeneric(t, rows[i], raw.data() + i * t.header.rowLength); !encoded)
            return lock.Finish(encoded);
    return lock.Finish(AppendEncoded(t, raw, static_cast<std::uint32_t>(rows.size()), MemoAppend{}, MemoUndo{}));
}

TableResult Table::Rewrite(const std::vector<std::uint32_t>& keep) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    std::vector<bool> seen(t.count + 1, false);
    for (std::uint32_t n : keep) {
        if (n < 1 || n > t.count || seen[n]) return lock.Finish(Failed(TableFailure::NoSuchRow));
        seen[n] = true;
    }
    std::vector<char> read;
    if (!t.rowsKept && !ReadRawRows(t, read)) return lock.Finish(ReadFailure());
    const std::vector<char>& raw = t.rowsKept ? t.keptRows : read;
    platform::ReplacementFile temp;
    if (!temp.Create(t.dbfPath, ModeOf(t.fd))) return lock.Finish(WriteFailure());

    std::vector<std::uint8_t> head = t.rawHeader;
    platform::LocalTime now = platform::Now();
    dbf::EncodeDateAndCount(head.data() + 1, now.year, now.month, now.day, static_cast<std::uint32_t>(keep.size()));
    Writer out(temp);
    out.Put(head.data(), head.size());
    for (std::uint32_t n : keep)
        if (!out.Put(raw.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength, t.header.rowLength))
            return lock.Finish(WriteFailure());
    if (!out.Flush()) return lock.Finish(WriteFailure());
    // The new file is locked before it takes the name, so no other program gets in between.
    auto newLock = std::make_unique<platform::ByteLock>(temp.fd());
    if (!newLock->Lock()) return lock.Finish(Failed(TableFailure::Busy));
    if (!temp.Commit()) return lock.Finish(WriteFailure());

    ReplaceDescriptors(t, temp.Release(), t.memoFd, std::move(newLock));
    ForgetKeptRows(t);
    t.rawHeader = std::move(head);
    t.count = static_cast<std::uint32_t>(keep.size());
    t.header.rowCount = t.count;
    return lock.Finish(TableOk);
}

TableResult Table::RemoveRow(int n) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (!ValidRow(t, n)) return lock.Finish(Failed(TableFailure::NoSuchRow));
    std::vector<std::uint32_t> kept;
    kept.reserve(t.count);
    for (std::uint32_t i = 1; i <= t.count; ++i)
        if (i != static_cast<std::uint32_t>(n)) kept.push_back(i);
    return lock.Finish(Rewrite(kept));
}

TableResult Table::ChangeRow(int n, RowCodec& codec, const std::string* newMemo) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (!ValidRow(t, n)) return lock.Finish(Failed(TableFailure::NoSuchRow));
    std::vector<char> old(t.header.rowLength);
    if (const char* kept = KeptRow(t, static_cast<std::uint32_t>(n))) std::memcpy(old.data(), kept, old.size());
    else if (!ReadRawRow(t, static_cast<std::uint32_t>(n), old.data())) return lock.Finish(ReadFailure());
    // The codec writes over the row's bytes: what it does not write stays as the row held it.
    std::vector<char> raw = old;
    MemoUndo undo;
    MemoAppend memos;
    std::uint32_t block = 0;
    const bool withMemo = newMemo && !newMemo->empty();
    if (withMemo) {
        if (TableResult ready = StartMemoAppend(t, undo, memos); !ready) return lock.Finish(ready);
        block = memos.Add(*newMemo);
    }
    codec.Bind(ColumnsOf(t, 1));
    if (TableResult encoded = codec.Encode(0, withMemo ? &block : nullptr, raw.data(), false); !encoded)
        return lock.Finish(encoded);
    TableResult result = WriteMemos(memos, undo);
    if (result) result = StoreRowInPlace(t, n, raw.data(), old.data());
    if (!result) {
        UndoMemoAppend(undo);
        return lock.Finish(result);
    }
    return lock.Finish(TableOk);
}

TableResult Table::ChangeRow(int n, const TableRow& row) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (!ValidRow(t, n)) return lock.Finish(Failed(TableFailure::NoSuchRow));
    std::vector<char> old(t.header.rowLength), raw(t.header.rowLength, ' ');
    if (const char* kept = KeptRow(t, static_cast<std::uint32_t>(n))) std::memcpy(old.data(), kept, old.size());
    else if (!ReadRawRow(t, static_cast<std::uint32_t>(n), old.data())) return lock.Finish(ReadFailure());
    if (TableResult encoded = EncodeGeneric(t, row, raw.data()); !encoded) return lock.Finish(encoded);
    return lock.Finish(StoreRowInPlace(t, n, raw.data(), old.data()));
}

TableResult Table::Close() {
    if (!state_) return TableOk;
    std::shared_ptr<State> state = std::move(state_);
    openFailure_ = TableFailure::Closed;
    State& t = *state;
    TableResult header = t.locked() ? FlushHeader(t) : TableOk;
    t.CloseFiles();
    return header;
}

}  // namespace knot
