// The table object over dBASE III files: its files and lock, row and memo I/O, the verbs under the lock.
#include "storage/Table.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/CodePages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot {
namespace {

using dbf::Field;
using dbf::Header;

// Which field of an EventRecord a column fills.
enum class Target { None, Name, Address1, Address2, Address3, Phone, Event, Type, Day, Month, Minutes, Hours,
                    StartYear, Notes };

Target TargetOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Target> names[] = {
        {"NAME", Target::Name},         {"ADDRESS1", Target::Address1}, {"ADDRESS2", Target::Address2},
        {"ADDRESS3", Target::Address3}, {"PHONE", Target::Phone},       {"EVENT", Target::Event},
        {"TYPE", Target::Type},         {"DAY", Target::Day},           {"MONTH", Target::Month},
        {"MINUTES", Target::Minutes},   {"HOURS", Target::Hours},       {"STARTYR", Target::StartYear},
        {"NOTES", Target::Notes},
    };
    for (const auto& [text, target] : names)
        if (platform::SameNoCase(name, text)) return target;
    return Target::None;
}

char* TextOf(EventRecord& r, Target t, std::size_t& width) {
    switch (t) {
    case Target::Name: width = NameWidth; return r.NAME;
    case Target::Address1: width = AddressWidth; return r.ADDRESS1;
    case Target::Address2: width = AddressWidth; return r.ADDRESS2;
    case Target::Address3: width = AddressWidth; return r.ADDRESS3;
    case Target::Phone: width = PhoneWidth; return r.PHONE;
    case Target::Event: width = EventWidth; return r.EVENT;
    default: return nullptr;
    }
}

// Puts a stored column text into a record's field of the given width as UTF-8: 8-bit text of
// an older table is read in the code page its header names (Windows-1252 when none), and what
// that makes longer than the field is cut (its trailing blanks first) between characters.
void StoreText(char* field, std::size_t width, std::string_view stored, int codePage) {
    std::string converted;
    if (!platform::IsUtf8(stored)) {
        converted = platform::AsUtf8(stored, codePage);
        if (converted.size() > width) converted = platform::CutToWidth(platform::TrimView(converted, "", " "), width);
        stored = converted;
    } else if (stored.size() > width) {
        converted = platform::CutToWidth(stored, width);
        stored = converted;
    }
    const std::size_t length = std::min(width, stored.size());
    std::memcpy(field, stored.data(), length);
    field[length] = '\0';
}

const char* TextOf(const EventRecord& r, Target t, std::size_t& width) {
    return TextOf(const_cast<EventRecord&>(r), t, width);
}

double* NumberOf(EventRecord& r, Target t) {
    switch (t) {
    case Target::Type: return &r.TYPE;
    case Target::Day: return &r.DAY;
    case Target::Month: return &r.MONTH;
    case Target::Minutes: return &r.MINUTES;
    case Target::Hours: return &r.HOURS;
    case Target::StartYear: return &r.STARTYR;
    default: return nullptr;
    }
}

const double* NumberOf(const EventRecord& r, Target t) { return NumberOf(const_cast<EventRecord&>(r), t); }

}  // namespace

// The files of an open table and what is known of them. Shared with the lock scopes taken on
// it, so a scope that outlives its table finds the files closed (fd -1) and reaches none.
struct Table::State {
    std::string basePath;  // as opened, without extension
    std::string dbfPath, dbtPath;
    int fd = -1;
    int memoFd = -1;       // opened on first use: most reads want no notes
    bool writable = false;
    bool memoWritable = false;
    Header header;
    std::vector<std::uint8_t> rawHeader;  // the header bytes exactly as stored
    std::vector<Target> targets;          // one per column
    bool hasUnmappedColumns = false;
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

namespace {

using State = Table::State;
using platform::ReadAt;
using platform::WriteAt;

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

enum class MemoRead { Ended, Unended, Beyond, Failed };

// The memo's text from block up to its end mark, at most limit bytes (a longer memo is cut and
// counts as ended). Unended: the file ends first; text then holds what was there.
MemoRead GatherMemo(int memoFd, std::uint32_t block, std::size_t limit, std::string& text) {
    text.clear();
    if (block == 0) return MemoRead::Beyond;
    std::uint64_t at = static_cast<std::uint64_t>(block) * dbf::MemoBlockSize;
    std::size_t chunk = dbf::MemoBlockSize;
    std::string piece;
    for (bool first = true;; first = false) {
        piece.resize(chunk);
        ssize_t got = ::pread(memoFd, piece.data(), chunk, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return MemoRead::Failed;
        if (got == 0) return first ? MemoRead::Beyond : MemoRead::Unended;
        piece.resize(static_cast<std::size_t>(got));
        bool ended = false;
        text.append(dbf::MemoText(piece, ended));
        if (text.size() >= limit) {
            text.resize(limit);
            return MemoRead::Ended;
        }
        if (ended) return MemoRead::Ended;
        at += static_cast<std::uint64_t>(got);
        chunk = std::min<std::size_t>(chunk * 2, 1u << 16);
    }
}

// path with its extension replaced by ext (in lower case when the old extension is).
std::string WithExtension(const std::string& path, std::string_view ext) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "." + std::string(ext);
    std::string old = path.substr(dot + 1);
    bool lower = std::any_of(old.begin(), old.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return path.substr(0, dot + 1) + (lower ? platform::LowerAscii(ext) : std::string(ext));
}

// The name the previous memo file keeps after packing: its extension becomes BAK (bak when the
// extension is in lower case).
std::string BackupPathOf(const std::string& memoPath) { return WithExtension(memoPath, "BAK"); }

// Copies a whole file to a new name, through a replacement file renamed into place.
bool CopyFileTo(int fromFd, const std::string& to) {
    auto size = SizeOf(fromFd);
    if (!size) return false;
    platform::ReplacementFile copy;
    if (!copy.Create(to, ModeOf(fromFd))) return false;
    std::vector<char> buffer(1u << 16);
    for (std::uint64_t at = 0; at < *size;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *size - at));
        if (!ReadAt(fromFd, buffer.data(), want, at) || !copy.Append(buffer.data(), want)) return false;
        at += want;
    }
    return copy.Commit();
}

// ---------------------------------------------------------------------------------------------
// The pending-pack marker. A pack puts two new files in place, the memo file first and then the
// table; a process killed between the two renames would leave the new memo numbers beside the
// old rows. Before it writes the new files, the pack leaves a marker beside the table (extension
// PCK) that names them; once both are complete on disk it turns the marker's state from W
// (writing) to R (renaming), renames, and removes the marker. The next Table::Open that finds a
// marker, holding the table's lock (so its pack is not running), finishes the work: in state R
// it completes the renames, in state W it removes the unfinished files and keeps the old pair.
//
// Marker layout, text lines:
//   OFFSET  SIZE  MEANING
//   0       10    "KNOT PACK\n"
//   10      2     state: "W\n" new files being written, "R\n" complete, being renamed
//   12      21    size of the new memo file, 20 decimal digits and "\n"
//   33      21    size of the new table, 20 decimal digits and "\n"
//   54      ...   file names in the table's directory, one a line: the memo file, the new memo
//                 file, the new table
constexpr std::string_view MarkerMagic = "KNOT PACK\n";
constexpr std::size_t MarkerStateAt = 10, MarkerSizesAt = 12, MarkerNamesAt = 54;

void (*&WriteStepHook())(WriteStep) {
    static void (*hook)(WriteStep) = nullptr;
    return hook;
}
// A new process stops at no step.
const platform::ProcessStateReset writeStepHookReset(
    "table write steps", [] { WriteStepHook() = nullptr; },
    [] { return std::string(WriteStepHook() ? "a hook at every step" : "no hook"); });

void ReachedWriteStep(WriteStep step) {
    if (WriteStepHook()) WriteStepHook()(step);
}

std::string PendingPackPathOf(const std::string& dbfPath) { return WithExtension(dbfPath, "PCK"); }

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SizeField(std::uint64_t size) {
    std::string digits = std::to_string(size);
    return std::string(20 - std::min<std::size_t>(20, digits.size()), '0') + digits + "\n";
}

struct PendingPack {
    char state = 0;
    std::uint64_t memoSize = 0, tableSize = 0;
    std::string memoPath, newMemoPath, newTablePath;
};

// Reads a marker; nothing when it is not one a pack wrote whole.
std::optional<PendingPack> ReadMarker(const std::string& markerPath) {
    int fd = ::open(markerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text(8192, '\0');
    ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    ::close(fd);
    if (got < static_cast<ssize_t>(MarkerNamesAt)) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    if (text.compare(0, MarkerMagic.size(), MarkerMagic) != 0) return std::nullopt;
    PendingPack pack;
    pack.state = text[MarkerStateAt];
    auto number = [&](std::size_t at, std::uint64_t& out) {
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 20, out);
        return ec == std::errc() && end == text.data() + at + 20;
    };
    if (!number(MarkerSizesAt, pack.memoSize) || !number(MarkerSizesAt + 21, pack.tableSize)) return std::nullopt;
    const std::string directory = platform::DirectoryOf(markerPath) + "/";
    std::string* names[] = {&pack.memoPath, &pack.newMemoPath, &pack.newTablePath};
    std::size_t at = MarkerNamesAt;
    for (std::string* name : names) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos || end == at) return std::nullopt;
        std::string file = text.substr(at, end - at);
        if (file.find('/') != std::string::npos || file == "." || file == "..") return std::nullopt;
        *name = directory + file;
        at = end + 1;
    }
    return pack;
}

std::optional<std::uint64_t> SizeAt(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Finishes or undoes the pack a marker describes. The caller holds the table's lock.
void FinishPendingPack(const std::string& dbfPath, const std::string& markerPath) {
    const std::optional<PendingPack> pack = ReadMarker(markerPath);
    if (pack && pack->state == 'R') {
        const auto memoSize = SizeAt(pack->newMemoPath);
        const auto tableSize = SizeAt(pack->newTablePath);
        const bool memoWaiting = memoSize.has_value(), tableWaiting = tableSize.has_value();
        const bool complete = (!memoWaiting || *memoSize == pack->memoSize) &&
                              (!tableWaiting || *tableSize == pack->tableSize);
        if (complete) {
            if (memoWaiting) (void)::rename(pack->newMemoPath.c_str(), pack->memoPath.c_str());
            if (tableWaiting) (void)::rename(pack->newTablePath.c_str(), dbfPath.c_str());
        } else {
            // Damaged after the marker said complete: keep the old pair. When the new memo
            // file is already in place, the old one comes back from its BAK copy.
            if (!memoWaiting && tableWaiting) {
                const std::string backup = BackupPathOf(pack->memoPath);
                const std::string restored = platform::ReplacementFile::NameBeside(pack->memoPath);
                if (::link(backup.c_str(), restored.c_str()) == 0 &&
                    ::rename(restored.c_str(), pack->memoPath.c_str()) != 0)
                    ::unlink(restored.c_str());
            }
            ::unlink(pack->newMemoPath.c_str());
            ::unlink(pack->newTablePath.c_str());
        }
    } else if (pack) {
        ::unlink(pack->newMemoPath.c_str());
        ::unlink(pack->newTablePath.c_str());
    }
    ::unlink(markerPath.c_str());
    platform::SyncDirectoryOf(dbfPath);
}

// Writes the marker in state W; its sizes and state are filled in by MarkPackComplete.
int WriteMarker(const std::string& markerPath, const std::string& memoPath, const std::string& newMemoPath,
                const std::string& newTablePath) {
    std::string text(MarkerMagic);
    text += "W\n" + SizeField(0) + SizeField(0) + NameOf(memoPath) + "\n" + NameOf(newMemoPath) + "\n" +
            NameOf(newTablePath) + "\n";
    int fd = ::open(markerPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (!WriteAt(fd, text.data(), text.size(), 0) || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(markerPath.c_str());
        return -1;
    }
    platform::SyncDirectoryOf(markerPath);
    return fd;
}

// Records the sizes of the complete new files, then (in a write of its own) the state R.
bool MarkPackComplete(int markerFd, std::uint64_t memoSize, std::uint64_t tableSize) {
    const std::string sizes = SizeField(memoSize) + SizeField(tableSize);
    return WriteAt(markerFd, sizes.data(), sizes.size(), MarkerSizesAt) && ::fsync(markerFd) == 0 &&
           WriteAt(markerFd, "R", 1, MarkerStateAt) && ::fsync(markerFd) == 0;
}

// ---------------------------------------------------------------------------------------------

// Puts new descriptors in place of the table's (after its files were replaced). lock, when
// given, is the lock already taken on the new table file; otherwise the lock is taken again on
// it when it was held.
void ReplaceDescriptors(State& t, int fd, int memoFd, std::unique_ptr<platform::ByteLock> lock = nullptr) {
    bool wasLocked = t.lock && t.lock->locked();
    if (fd != t.fd) {
        t.lock.reset();
        ::close(t.fd);
        t.fd = fd;
    }
    if (memoFd != t.memoFd) {
        if (t.memoFd >= 0) ::close(t.memoFd);
        t.memoFd = memoFd;
    }
    if (lock) {
        t.lock = std::move(lock);
    } else if (wasLocked && !t.lock) {
        t.lock = std::make_unique<platform::ByteLock>(t.fd);
        t.lock->Lock();
    }
}

void BuildTargets(State& t) {
    t.targets.clear();
    t.hasUnmappedColumns = false;
    for (const Field& f : t.header.fields) {
        Target target = TargetOf(f.name);
        // The same field named twice fills from its first column only.
        if (target != Target::None && std::find(t.targets.begin(), t.targets.end(), target) != t.targets.end())
            target = Target::None;
        t.targets.push_back(target);
        if (target == Target::None) t.hasUnmappedColumns = true;
    }
}

bool ValidRow(const State& t, int n) { return n >= 1 && static_cast<std::uint32_t>(n) <= t.count; }

// Reads and checks the header of the open table file and counts its rows.
TableResult ReadHeader(State& t) {
    auto size = SizeOf(t.fd);
    if (!size) return Failed(TableFailure::CannotOpen, errno);
    if (*size < dbf::HeaderSize) return Failed(TableFailure::Damaged);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size, 4096)));
    if (!ReadAt(t.fd, bytes.data(), bytes.size(), 0)) return ReadFailure();
    std::size_t headerLength = dbf::HeaderLengthOf(bytes.data());
    if (headerLength > bytes.size()) {
        if (headerLength > *size) return Failed(TableFailure::Damaged);
        bytes.resize(headerLength);
        if (!ReadAt(t.fd, bytes.data(), bytes.size(), 0)) return ReadFailure();
    }
    std::optional<Header> header = dbf::ParseHeader(bytes.data(), bytes.size(), *size);
    if (!header) return Failed(TableFailure::Damaged);
    t.header = std::move(*header);
    t.rawHeader.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(t.header.headerLength));
    t.count = std::min<std::uint32_t>(dbf::RowsPresent(t.header, *size), INT_MAX - 1);
    BuildTargets(t);
    ForgetKeptRows(t);
    return TableOk;
}

// Header byte 14 is 1 while an append is under way: the rows past the count are then the
// append's own, and an append that was killed left them. Other programs leave the byte 0, and
// the rows past the count of a table without the mark (another program's append, written
// before its count, or an end-of-file byte) are left alone.
constexpr std::size_t AppendMarkAt = 14;

bool AppendMarked(const State& t) {
    return t.rawHeader.size() > AppendMarkAt && t.rawHeader[AppendMarkAt] != 0;
}

// Under the lock: cuts off what a killed append left past the counted rows (rows, part of a
// row), so that readers that read to the end of the file (dbfread) see the rows counted, and
// takes the mark away. Only when the table can be written; otherwise knot reads the counted
// rows all the same.
void CutKilledAppend(State& t) {
    if (!t.writable || !AppendMarked(t)) return;
    const auto size = SizeOf(t.fd);
    if (!size) return;
    if (*size > RowsEnd(t) && ::ftruncate(t.fd, static_cast<off_t>(RowsEnd(t))) != 0) return;
    const std::uint8_t none = 0;
    if (WriteAt(t.fd, &none, 1, AppendMarkAt)) t.rawHeader[AppendMarkAt] = 0;
}

// Once the lock is held: the table as it now is. Another program may have put a new file in
// place since the table was opened (the lock was then taken on the old one) or appended rows;
// the file is opened again when its name leads elsewhere, and the header and count read afresh.
TableResult Refresh(State& t) {
    for (int attempt = 0; attempt < 5 && !platform::IsFileAt(t.fd, t.dbfPath); ++attempt) {
        bool writable = false;
        std::string opened;
        const int fd = OpenExisting(t.dbfPath, opened, writable);
        if (fd < 0) return Failed(errno == ENOENT ? TableFailure::Missing : TableFailure::CannotOpen, errno);
        auto lock = std::make_unique<platform::ByteLock>(fd);
        if (!lock->LockWithin(platform::LockWaitMilliseconds)) {
            ::close(fd);
            return Failed(TableFailure::Busy);
        }
        t.lock.reset();
        ::close(t.fd);
        t.fd = fd;
        t.writable = writable;
        t.lock = std::move(lock);
    }
    if (t.memoFd >= 0 && !platform::IsFileAt(t.memoFd, t.dbtPath)) {
        ::close(t.memoFd);
        t.memoFd = -1;  // opened again when next needed
    }
    if (TableResult read = ReadHeader(t); !read) return read;
    CutKilledAppend(t);
    return TableOk;
}

// Takes the table's lock, waiting for it a short time, and brings the table up to date.
TableResult TakeLock(State& t) {
    if (!t.open()) return Failed(TableFailure::Closed);
    if (t.locked()) return TableOk;
    if (!t.lock) t.lock = std::make_unique<platform::ByteLock>(t.fd);
    if (!t.lock->LockWithin(platform::LockWaitMilliseconds)) return Failed(TableFailure::Busy);
    if (TableResult fresh = Refresh(t); !fresh) {
        if (t.lock) t.lock->Unlock();
        return fresh;
    }
    return TableOk;
}

// Writes the date of the last change into the header, when one is due. Called while the lock
// is still held.
TableResult FlushHeader(State& t) {
    if (!t.changed || !t.writable || !t.open()) return TableOk;
    t.changed = false;
    platform::LocalTime now = platform::Now();
    std::uint8_t bytes[7];
    dbf::EncodeDateAndCount(bytes, now.year, now.month, now.day, t.count);
    return WriteAt(t.fd, bytes, 3, 1) ? TableOk : WriteFailure();
}

// Writes the pending date and lets the lock go.
TableResult ReleaseLock(State& t) {
    TableResult header = FlushHeader(t);
    if (t.lock) t.lock->Unlock();
    return header;
}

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

// Opens the memo file of a table that has one, when it is first needed. A missing memo file
// leaves the rows readable; only the notes are out of reach.
TableResult OpenMemo(State& t) {
    if (t.memoFd >= 0) return TableOk;
    if (!t.header.hasMemo()) return Failed(TableFailure::NotesMissing);
    t.memoFd = OpenExisting(t.basePath + ".DBT", t.dbtPath, t.memoWritable);
    if (t.memoFd >= 0) return TableOk;
    return Failed(errno == ENOENT ? TableFailure::NotesMissing : TableFailure::CannotOpen, errno);
}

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
    // NotesLimit - 1 characters and at a zero byte; an end-of-file byte (0x1A) inside it, which
    // would end the memo, is stored as a blank.
    std::uint32_t Add(std::string_view text) {
        text = text.substr(0, std::min(text.find('\0'), NotesLimit - 1));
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

// Gets the memo file ready for an append: opened, its length and word noted.
TableResult StartMemoAppend(State& t, MemoUndo& undo, MemoAppend& memos) {
    if (TableResult opened = OpenMemo(t); !opened) return opened;
    if (!t.memoWritable) return Failed(TableFailure::ReadOnly);
    const auto size = SizeOf(t.memoFd);
    if (!size) return ReadFailure();
    undo.fd = t.memoFd;
    undo.size = *size;
    undo.wordRead = *size >= 4 && ReadAt(t.memoFd, undo.word, 4, 0);
    memos.start = dbf::NextFreeBlock(*size);
    memos.next = memos.start;
    return TableOk;
}

// Puts the memo file back as it was: its length, then its word.
void UndoMemoAppend(const MemoUndo& undo) {
    if (undo.fd < 0) return;
    (void)::ftruncate(undo.fd, static_cast<off_t>(undo.size));
    if (undo.wordRead) (void)WriteAt(undo.fd, undo.word, 4, 0);
}

// Writes the memos past the memo file's end and then its next free block.
TableResult WriteMemos(const MemoAppend& memos, const MemoUndo& undo) {
    if (memos.bytes.empty()) return TableOk;
    if (!memos.fits()) return Failed(TableFailure::FileTooLarge, EFBIG);
    std::uint8_t word[4];
    dbf::PutU32(word, static_cast<std::uint32_t>(memos.next));
    if (!WriteAt(undo.fd, memos.bytes.data(), memos.bytes.size(),
                 static_cast<std::uint64_t>(memos.start) * dbf::MemoBlockSize) ||
        !WriteAt(undo.fd, word, 4, 0))
        return WriteFailure();
    return TableOk;
}

// Appends encoded rows (count of them in raw) and their memos, all or none; see Table::Append.
// The header is marked first (byte 14), then the memos and rows go past the ends, and one
// write of header bytes 1..14 (date, count, the mark taken away) commits them.
TableResult AppendEncoded(State& t, const std::vector<char>& raw, std::uint32_t rows, const MemoAppend& memos,
                          const MemoUndo& undo) {
    if (rows == 0) return TableOk;
    if (static_cast<std::uint64_t>(t.count) + rows >= static_cast<std::uint64_t>(INT_MAX - 1))
        return Failed(TableFailure::FileTooLarge, EFBIG);
    const std::uint64_t end = RowsEnd(t);
    constexpr std::size_t CommitSize = AppendMarkAt;  // header bytes 1..14
    std::uint8_t oldHeader[CommitSize];
    std::copy(t.rawHeader.begin() + 1, t.rawHeader.begin() + 1 + CommitSize, oldHeader);
    std::uint8_t newHeader[CommitSize];
    std::copy(oldHeader, oldHeader + CommitSize, newHeader);
    platform::LocalTime now = platform::Now();
    dbf::EncodeDateAndCount(newHeader, now.year, now.month, now.day, t.count + rows);
    newHeader[CommitSize - 1] = 0;

    const std::uint8_t mark = 1;
    if (!WriteAt(t.fd, &mark, 1, AppendMarkAt)) return WriteFailure();
    TableResult result = WriteMemos(memos, undo);
    if (result && !WriteAt(t.fd, raw.data(), raw.size(), end)) result = WriteFailure();
    if (result) ReachedWriteStep(WriteStep::AppendWritten);
    if (result && !WriteAt(t.fd, newHeader, CommitSize, 1)) result = WriteFailure();
    if (!result) {
        (void)::ftruncate(t.fd, static_cast<off_t>(end));
        UndoMemoAppend(undo);
        (void)WriteAt(t.fd, oldHeader, CommitSize, 1);
        return result;
    }
    t.count += rows;
    t.header.rowCount = t.count;
    std::copy(newHeader, newHeader + CommitSize, t.rawHeader.begin() + 1);
    ForgetKeptRows(t);
    return TableOk;
}

// Encodes a record into a row of the table. raw holds the row's bytes before (kept in columns
// the record has no field for) or blanks for a new row.
TableResult EncodeRecord(const State& t, const EventRecord& record, char* raw, bool newRow) {
    raw[0] = ' ';
    TableValue value;
    for (std::size_t i = 0; i < t.targets.size(); ++i) {
        Target target = t.targets[i];
        const Field& f = t.header.fields[i];
        char* out = raw + f.offset;
        if (target == Target::None) {
            if (newRow && !dbf::EncodeField(f, TableValue{}, out)) return Failed(TableFailure::BadValue);
            continue;
        }
        Field as = f;
        std::size_t width = 0;
        if (const char* text = TextOf(record, target, width)) {
            as.type = 'C';
            value.text.assign(text, strnlen(text, width));
        } else if (target == Target::Notes) {
            as.type = 'M';
            value.block = record.NOTES;
        } else {
            as.type = 'N';
            as.decimals = (f.type == 'N' || f.type == 'F') ? f.decimals : 0;
            value.number = *NumberOf(record, target);
        }
        if (!dbf::EncodeField(as, value, out)) return Failed(TableFailure::BadValue);
    }
    return TableOk;
}

TableResult EncodeGeneric(const State& t, const TableRow& row, char* raw) {
    if (row.size() != t.header.fields.size()) return Failed(TableFailure::BadValue);
    raw[0] = ' ';
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Field& f = t.header.fields[i];
        if (!dbf::EncodeField(f, row[i], raw + f.offset)) return Failed(TableFailure::BadValue);
    }
    return TableOk;
}

// Decodes a stored row into a record (see Table::ReadRow); false when a column does not decode.
bool DecodeRecord(const State& t, const char* raw, EventRecord& record) {
    ClearEvent(record);
    TableValue value;
    for (std::size_t i = 0; i < t.targets.size(); ++i) {
        Target target = t.targets[i];
        if (target == Target::None) continue;
        const Field& f = t.header.fields[i];
        std::string_view stored = Stored(t, raw, i);
        std::size_t width = 0;
        if (char* text = TextOf(record, target, width)) {
            StoreText(text, width, stored, platform::CodePageOfLanguageDriver(t.header.languageDriver));
            continue;
        }
        // Numbers and the memo block are read as such whatever type letter their column has.
        Field as = f;
        as.type = target == Target::Notes ? 'M' : 'N';
        if (!dbf::DecodeField(as, stored, value)) {
            ClearEvent(record);
            return false;
        }
        if (target == Target::Notes) record.NOTES = value.block;
        else *NumberOf(record, target) = value.number;
    }
    return true;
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

// Puts the empty memo file of a new table in place, before the table. A memo file there without
// its table (one a creation cut short left behind) is replaced, as are all where links are not
// supported; when the table has appeared meanwhile, the new one is not made.
bool PlaceNewMemoFile(platform::ReplacementFile& memo, const std::string& dbtPath, const std::string& dbfPath) {
    if (::link(memo.path().c_str(), dbtPath.c_str()) == 0) return true;
    return !platform::FileExists(dbfPath) && memo.Commit();
}

// Puts a new table in place: link() refuses to replace a table that appeared meanwhile; rename()
// where links are not supported. The temporary name goes with table.
bool PlaceNewTable(platform::ReplacementFile& table, const std::string& dbfPath) {
    return ::link(table.path().c_str(), dbfPath.c_str()) == 0 || (errno != EEXIST && table.Commit());
}

// ---------------------------------------------------------------------------------------------
// The steps of a pack.

// The memo columns, and the NOTES column whatever its type letter (rows are read with their
// notes from it): the memos they refer to are kept.
std::vector<std::size_t> MemoColumnsOf(const State& t) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < t.header.fields.size(); ++i)
        if (t.header.fields[i].type == 'M' || t.targets[i] == Target::Notes) columns.push_back(i);
    return columns;
}

// The pending-pack marker while the pack runs: closed when it goes, and removed unless a rename
// has been made (from then on a marker left behind is finished by the next open).
struct MarkerGuard {
    std::string path;
    int fd = -1;
    bool keep = false;
    ~MarkerGuard() {
        if (fd < 0) return;
        ::close(fd);
        if (!keep) ::unlink(path.c_str());
    }
};

// The memos of the new memo file, in the order the rows first refer to them; a memo that
// several rows refer to is written once.
struct PackedMemos {
    PackedMemos(int oldMemoFd, Writer& newMemo) : oldFd(oldMemoFd), out(newMemo) {}
    int oldFd;
    Writer& out;
    std::uint64_t nextBlock = 1;
    std::unordered_map<std::uint32_t, std::uint32_t> moved;  // old block -> new block
    std::string text;

    // The block in the new file of the memo at block in the old one: 0 for block 0, a block
    // beyond the old file or an empty memo. false when the memo cannot be read or written.
    bool Move(std::uint32_t block, std::uint32_t& newBlock) {
        newBlock = 0;
        if (block == 0) return true;
        if (auto it = moved.find(block); it != moved.end()) {
            newBlock = it->second;
            return true;
        }
        MemoRead got = GatherMemo(oldFd, block, SIZE_MAX, text);
        if (got == MemoRead::Failed) return false;
        if (got == MemoRead::Unended)  // keep what there is, without the block padding
            while (!text.empty() && text.back() == '\0') text.pop_back();
        if (got != MemoRead::Beyond && !text.empty()) {
            std::vector<std::uint8_t> bytes = dbf::EncodeMemo(text);
            newBlock = static_cast<std::uint32_t>(nextBlock);
            nextBlock += bytes.size() / dbf::MemoBlockSize;
            if (nextBlock > 0xFFFFFFFFull || !out.Put(bytes.data(), bytes.size())) return false;
        }
        moved[block] = newBlock;
        return true;
    }
};

// Puts the new block numbers into the memo columns of a row, the row's memos going into the
// new memo file.
bool RenumberMemos(const State& t, char* raw, const std::vector<std::size_t>& memoColumns, PackedMemos& memos) {
    for (std::size_t column : memoColumns) {
        Field f = t.header.fields[column];
        const bool memoType = f.type == 'M';
        f.type = 'M';
        TableValue value;
        // A memo number that cannot be read cannot be renumbered: stop, changing nothing. A
        // NOTES column of another type that holds no number refers to no memo.
        if (!dbf::DecodeField(f, Stored(t, raw, column), value)) {
            if (memoType) return false;
            continue;
        }
        if (!memos.Move(value.block, value.block) || !dbf::EncodeField(f, value, raw + f.offset)) return false;
    }
    return true;
}

// Writes the new memo file and the new table, whole and flushed to disk, and gives their sizes.
bool WritePackedFiles(State& t, platform::ReplacementFile& memo, platform::ReplacementFile& table,
                      std::uint64_t& memoSize, std::uint64_t& tableSize) {
    Writer memoOut(memo), tableOut(table);
    std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
    memoOut.Put(block0.data(), block0.size());
    tableOut.Put(t.rawHeader.data(), t.rawHeader.size());
    PackedMemos memos(t.memoFd, memoOut);
    const std::vector<std::size_t> memoColumns = MemoColumnsOf(t);
    std::vector<char> rows;
    if (!ReadRawRows(t, rows)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
        char* raw = rows.data() + static_cast<std::size_t>(i) * t.header.rowLength;
        if (!RenumberMemos(t, raw, memoColumns, memos) || !tableOut.Put(raw, t.header.rowLength)) return false;
    }
    std::uint8_t nextBytes[4];
    dbf::PutU32(nextBytes, static_cast<std::uint32_t>(memos.nextBlock));
    if (!memoOut.Flush() || !tableOut.Flush() || !WriteAt(memo.fd(), nextBytes, 4, 0)) return false;
    if (::fsync(memo.fd()) != 0 || ::fsync(table.fd()) != 0) return false;
    memoSize = memoOut.written();
    tableSize = tableOut.written();
    return true;
}

// The previous memo file stays as BAK: a second name for it, or a copy.
bool KeepMemoBackup(const State& t, const std::string& backup) {
    if (std::string old = platform::FindExistingFile(backup); !old.empty()) ::unlink(old.c_str());
    ::unlink(backup.c_str());
    return ::link(t.dbtPath.c_str(), backup.c_str()) == 0 || CopyFileTo(t.memoFd, backup);
}

// The new table could not take its name after the new memo file took its own: the old table
// refers to the old memo numbers, so the old memo file is put back, and the marker then goes.
void PutOldMemoBack(State& t, const std::string& backup, MarkerGuard& marker) {
    if (::rename(backup.c_str(), t.dbtPath.c_str()) != 0) return;
    int reopened = ::open(t.dbtPath.c_str(), O_RDWR | O_CLOEXEC);
    if (reopened >= 0) ReplaceDescriptors(t, t.fd, reopened);
    (void)::link(t.dbtPath.c_str(), backup.c_str());
    marker.keep = false;
}

// Renames the new memo file and then the new table into place, and removes the marker.
bool RenamePackedFiles(State& t, platform::ReplacementFile& memo, platform::ReplacementFile& table,
                       MarkerGuard& marker, const std::string& backup) {
    if (!memo.Commit()) return false;
    marker.keep = true;
    ReachedWriteStep(WriteStep::MemoRenamed);
    if (!table.Commit()) {
        PutOldMemoBack(t, backup, marker);
        return false;
    }
    ReachedWriteStep(WriteStep::TableRenamed);
    ::unlink(marker.path.c_str());
    platform::SyncDirectoryOf(marker.path);
    ReachedWriteStep(WriteStep::MarkerRemoved);
    return true;
}

}  // namespace

TableResult WriteFailureOf(int error) {
    if (error == ENOSPC || error == EDQUOT) return Failed(TableFailure::DiskFull, error);
    if (error == EFBIG) return Failed(TableFailure::FileTooLarge, error);
    return Failed(TableFailure::WriteFailed, error);
}

std::string_view FailureName(TableFailure failure) {
    switch (failure) {
    case TableFailure::None: return "done";
    case TableFailure::Closed: return "table closed";
    case TableFailure::Missing: return "no such table";
    case TableFailure::CannotOpen: return "cannot be opened";
    case TableFailure::Damaged: return "damaged";
    case TableFailure::Exists: return "exists already";
    case TableFailure::BadColumns: return "invalid column";
    case TableFailure::ReadOnly: return "read-only";
    case TableFailure::Busy: return "locked by another program";
    case TableFailure::NoSuchRow: return "no such row";
    case TableFailure::BadValue: return "value does not fit its column";
    case TableFailure::NotesMissing: return "memo file missing";
    case TableFailure::ReadFailed: return "read failed";
    case TableFailure::WriteFailed: return "write failed";
    case TableFailure::DiskFull: return "disk full";
    case TableFailure::FileTooLarge: return "file size limit";
    }
    return "unknown";
}

std::string_view FailureReason(TableFailure failure) {
    switch (failure) {
    case TableFailure::None: return "it can";
    case TableFailure::Missing: return "it is not there";
    case TableFailure::CannotOpen: return "it cannot be opened (see its permissions)";
    case TableFailure::Damaged: return "it is damaged";
    case TableFailure::ReadOnly: return "it is read-only";
    case TableFailure::Busy: return "another program is using it";
    case TableFailure::NotesMissing: return "its notes file (.DBT) is missing";
    case TableFailure::ReadFailed: return "it cannot be read";
    case TableFailure::DiskFull: return "the disk is full";
    case TableFailure::FileTooLarge: return "it has reached the largest file size allowed here";
    case TableFailure::Closed:
    case TableFailure::Exists:
    case TableFailure::BadColumns:
    case TableFailure::NoSuchRow:
    case TableFailure::BadValue:
    case TableFailure::WriteFailed: break;
    }
    return "writing it failed";
}

void Table::SetWriteStepHookForTesting(void (*hook)(WriteStep)) { WriteStepHook() = hook; }

TableResult Table::Create(std::string_view path, const std::vector<FieldSpec>& specs) {
    if (path.empty()) return Failed(TableFailure::Missing);
    std::optional<Header> header = NewHeaderOf(specs);
    if (!header) return Failed(TableFailure::BadColumns);

    std::string base(path);
    std::string dbfPath = platform::ResolvePath(base + ".DBF");
    if (dbfPath.empty()) return Failed(TableFailure::Missing);
    if (platform::FileExists(dbfPath)) return Failed(TableFailure::Exists);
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
    if (header->hasMemo() && !PlaceNewMemoFile(memo, dbtPath, dbfPath)) return WriteFailure();
    if (!PlaceNewTable(table, dbfPath)) {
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
    : state_(std::move(other.state_)), openFailure_(other.openFailure_), openError_(other.openError_) {
    other.openFailure_ = TableFailure::Closed;
    other.openError_ = 0;
}

Table& Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        (void)Close();
        state_ = std::move(other.state_);
        openFailure_ = other.openFailure_;
        openError_ = other.openError_;
        other.openFailure_ = TableFailure::Closed;
        other.openError_ = 0;
    }
    return *this;
}

Table Table::Open(std::string_view path) {
    Table table;
    auto fail = [&table](TableResult why) {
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
    const std::string marker = PendingPackPathOf(t.dbfPath);
    if (::access(marker.c_str(), F_OK) == 0) {
        platform::ByteLock lock(t.fd);
        if (lock.LockWithin(platform::LockWaitMilliseconds) && ::access(marker.c_str(), F_OK) == 0)
            FinishPendingPack(t.dbfPath, marker);
        lock.Unlock();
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

TableLock Table::Lock() {
    TableLock lock;
    if (!IsOpen()) return lock;
    State& t = *state_;
    if (t.scope) {
        // A scope within a scope works under the outer one and ends nothing.
        lock.result_ = t.locked() ? TableOk : Failed(TableFailure::Busy);
        lock.held_ = t.locked();
        return lock;
    }
    lock.state_ = state_;
    t.scope = true;
    lock.result_ = TakeLock(t);
    lock.held_ = lock.result_.ok();
    return lock;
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

TableResult Table::ReadRow(int n, EventRecord& record, bool* deleted) {
    ClearEvent(record);
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (!ValidRow(t, n)) return Failed(TableFailure::NoSuchRow);
    std::vector<char> buffer;
    const char* raw = RowBytes(t, static_cast<std::uint32_t>(n), buffer);
    if (!raw) return ReadFailure();
    if (!DecodeRecord(t, raw, record)) return Failed(TableFailure::Damaged);
    if (deleted) *deleted = raw[0] == '*';
    return TableOk;
}

TableResult Table::ReadMemo(std::uint32_t block, NotesBuffer& buffer) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (block == 0) return Failed(TableFailure::NoSuchRow);
    if (TableResult opened = OpenMemo(t); !opened) return opened;
    std::string text;
    switch (GatherMemo(t.memoFd, block, NotesLimit - 1, text)) {
    case MemoRead::Ended: break;
    case MemoRead::Beyond: return Failed(TableFailure::NoSuchRow);
    case MemoRead::Unended: return Failed(TableFailure::Damaged);
    case MemoRead::Failed: return ReadFailure();
    }
    if (std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    buffer = platform::IsUtf8(text) ? std::move(text)
                                    : platform::CutToWidth(platform::AsUtf8(text, platform::CodePageOfLanguageDriver(
                                                                                      t.header.languageDriver)),
                                                           NotesLimit - 1);
    return TableOk;
}

TableResult Table::ReadAll() {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, false);
    if (!lock.result()) return lock.result();
    return lock.Finish(KeepRows(t));
}

TableResult Table::ReadAll(std::vector<EventRow>& rows) {
    rows.clear();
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
    rows.resize(t.count);
    for (std::uint32_t i = 0; i < t.count; ++i) {
        const char* row = raw.data() + static_cast<std::size_t>(i) * t.header.rowLength;
        EventRow& out = rows[i];
        if (!DecodeRecord(t, row, out.record)) out.state = RowState::Unreadable;
        else out.state = row[0] == '*' ? RowState::Deleted : RowState::Live;
    }
    return lock.Finish(TableOk);
}

TableResult Table::Append(const std::vector<NewRow>& rows) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (rows.empty()) return lock.Finish(TableOk);
    MemoUndo undo;
    MemoAppend memos;
    const bool withNotes = std::any_of(rows.begin(), rows.end(), [](const NewRow& r) { return !r.notes.empty(); });
    if (withNotes)
        if (TableResult ready = StartMemoAppend(t, undo, memos); !ready) return lock.Finish(ready);
    std::vector<char> raw(rows.size() * t.header.rowLength, ' ');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EventRecord record = rows[i].record;
        record.NOTES = rows[i].notes.empty() ? 0 : memos.Add(rows[i].notes);
        if (TableResult encoded = EncodeRecord(t, record, raw.data() + i * t.header.rowLength, true); !encoded)
            return lock.Finish(encoded);
    }
    return lock.Finish(AppendEncoded(t, raw, static_cast<std::uint32_t>(rows.size()), memos, undo));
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

TableResult Table::ChangeRow(int n, EventRecord& record, const NotesBuffer* newNotes) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (!ValidRow(t, n)) return lock.Finish(Failed(TableFailure::NoSuchRow));
    std::vector<char> old(t.header.rowLength);
    if (const char* kept = KeptRow(t, static_cast<std::uint32_t>(n))) std::memcpy(old.data(), kept, old.size());
    else if (!ReadRawRow(t, static_cast<std::uint32_t>(n), old.data())) return lock.Finish(ReadFailure());
    // Columns the record has no field for keep the row's bytes.
    std::vector<char> raw = old;
    EventRecord stored = record;
    MemoUndo undo;
    MemoAppend memos;
    if (newNotes && !newNotes->empty()) {
        if (TableResult ready = StartMemoAppend(t, undo, memos); !ready) return lock.Finish(ready);
        stored.NOTES = memos.Add(*newNotes);
    }
    if (TableResult encoded = EncodeRecord(t, stored, raw.data(), false); !encoded) return lock.Finish(encoded);
    TableResult result = WriteMemos(memos, undo);
    if (result) result = StoreRowInPlace(t, n, raw.data(), old.data());
    if (!result) {
        UndoMemoAppend(undo);
        return lock.Finish(result);
    }
    record.NOTES = stored.NOTES;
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

TableResult Table::PackMemos() {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (!t.header.hasMemo()) return TableOk;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (TableResult opened = OpenMemo(t); !opened) return lock.Finish(opened);
    if (!t.memoWritable) return lock.Finish(Failed(TableFailure::ReadOnly));

    // The marker names the new files before they exist; they are written beside the old ones.
    MarkerGuard marker{PendingPackPathOf(t.dbfPath)};
    const std::string newMemoPath = platform::ReplacementFile::NameBeside(t.dbtPath);
    const std::string newTablePath = platform::ReplacementFile::NameBeside(t.dbfPath);
    marker.fd = WriteMarker(marker.path, t.dbtPath, newMemoPath, newTablePath);
    if (marker.fd < 0) return lock.Finish(WriteFailure());
    ReachedWriteStep(WriteStep::MarkerWritten);

    platform::ReplacementFile memo, table;
    std::uint64_t memoSize = 0, tableSize = 0;
    if (!memo.CreateAs(t.dbtPath, newMemoPath, ModeOf(t.memoFd)) ||
        !table.CreateAs(t.dbfPath, newTablePath, ModeOf(t.fd)) ||
        !WritePackedFiles(t, memo, table, memoSize, tableSize))
        return lock.Finish(WriteFailure());
    const std::string backup = BackupPathOf(t.dbtPath);
    if (!KeepMemoBackup(t, backup) || !MarkPackComplete(marker.fd, memoSize, tableSize))
        return lock.Finish(WriteFailure());
    ReachedWriteStep(WriteStep::NewFilesComplete);

    // The new table is locked before it takes the name, so no other program gets in between.
    auto newLock = std::make_unique<platform::ByteLock>(table.fd());
    if (!newLock->Lock()) return lock.Finish(Failed(TableFailure::Busy));
    if (!RenamePackedFiles(t, memo, table, marker, backup)) return lock.Finish(WriteFailure());

    ReplaceDescriptors(t, table.Release(), memo.Release(), std::move(newLock));
    ForgetKeptRows(t);
    t.changed = true;
    return lock.Finish(TableOk);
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

TableLock::~TableLock() { (void)End(); }

TableLock::TableLock(TableLock&& other) noexcept
    : state_(std::move(other.state_)), held_(other.held_), result_(other.result_) {
    other.held_ = false;
    other.result_ = Failed(TableFailure::Closed);
}

TableLock& TableLock::operator=(TableLock&& other) noexcept {
    if (this != &other) {
        (void)End();
        state_ = std::move(other.state_);
        held_ = other.held_;
        result_ = other.result_;
        other.held_ = false;
        other.result_ = Failed(TableFailure::Closed);
    }
    return *this;
}

TableResult TableLock::End() {
    if (!state_) return result_;
    std::shared_ptr<Table::State> state = std::move(state_);
    Table::State& t = *state;
    t.scope = false;
    const bool held = held_;
    held_ = false;
    if (!t.open()) return result_ = Failed(TableFailure::Closed);
    if (!held) return result_;
    TableResult header = t.locked() ? ReleaseLock(t) : Failed(TableFailure::Busy);
    result_ = Failed(TableFailure::Closed);  // ended: a second End has nothing to report
    return header;
}

}  // namespace knot
