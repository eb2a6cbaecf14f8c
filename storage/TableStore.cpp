// The table kit over dBASE III files: handles and locks, row and memo I/O, rewrites beside the file.
#include "storage/TableStore.h"

#include "platform/Clock.h"
#include "platform/Files.h"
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
// an older table is read as Windows-1252, and what that makes longer than the field is cut
// (its trailing blanks first) between characters.
void StoreText(char* field, std::size_t width, std::string_view stored) {
    std::string converted;
    if (!platform::IsUtf8(stored)) {
        converted = platform::AsUtf8(stored);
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

struct Table {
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
    bool appendPending = false;
    bool changed = false;                 // the date of the last change is due in the header
    bool countChanged = false;            // this handle changed the row count
    std::unique_ptr<platform::ByteLock> lock;
    std::vector<char> rowBuffer;
    // Every row, as read in one go by LoadRows (rowsLoaded of them); rows are then served from
    // here and written through to the file.
    std::vector<char> rows;
    std::uint32_t rowsLoaded = 0;

    ~Table() {
        lock.reset();  // release before the descriptor goes
        if (fd >= 0) ::close(fd);
        if (memoFd >= 0) ::close(memoFd);
    }
};

std::vector<std::unique_ptr<Table>>& Tables() {
    static std::vector<std::unique_ptr<Table>> tables;
    return tables;
}

Table* Lookup(TableHandle handle) {
    auto& tables = Tables();
    if (handle < 0 || static_cast<std::size_t>(handle) >= tables.size()) return nullptr;
    return tables[static_cast<std::size_t>(handle)].get();
}

using platform::ReadAt;
using platform::WriteAt;

std::optional<std::uint64_t> SizeOf(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Writes data at offset into a file of oldSize bytes. When the write fails, the file is cut
// back to oldSize and the bytes it overwrote are put back, so it is as it was.
bool WriteOrUndo(int fd, const void* data, std::size_t size, std::uint64_t offset, std::uint64_t oldSize) {
    std::vector<char> overwritten;
    if (offset < oldSize) {
        overwritten.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, oldSize - offset)));
        if (!ReadAt(fd, overwritten.data(), overwritten.size(), offset)) return false;
    }
    if (WriteAt(fd, data, size, offset)) return true;
    if (offset + size > oldSize) (void)::ftruncate(fd, static_cast<off_t>(oldSize));
    if (!overwritten.empty()) (void)WriteAt(fd, overwritten.data(), overwritten.size(), offset);
    return false;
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
    if (::fstat(fd, &st) != 0) return 0644;
    return st.st_mode & 07777;
}

bool ReadRawRow(Table& t, std::uint32_t n, char* out) {
    if (n >= 1 && n <= t.rowsLoaded) {
        std::memcpy(out, t.rows.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength, t.header.rowLength);
        return true;
    }
    return ReadAt(t.fd, out, t.header.rowLength,
                  t.header.headerLength + static_cast<std::uint64_t>(n - 1) * t.header.rowLength);
}

// A row in memory, for a row the caller has just read with ReadRawRow into the row buffer.
const char* RawRow(Table& t, std::uint32_t n) {
    if (n >= 1 && n <= t.rowsLoaded) return t.rows.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength;
    return ReadRawRow(t, n, t.rowBuffer.data()) ? t.rowBuffer.data() : nullptr;
}

void ForgetLoadedRows(Table& t) {
    t.rows.clear();
    t.rows.shrink_to_fit();
    t.rowsLoaded = 0;
}

std::string_view Stored(const Table& t, const char* row, std::size_t column) {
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
// (writing) to R (renaming), renames, and removes the marker. The next OpenTable that finds a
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

void (*&PackStepHook())(PackStep) {
    static void (*hook)(PackStep) = nullptr;
    return hook;
}
void ReachedPackStep(PackStep step) {
    if (PackStepHook()) PackStepHook()(step);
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

// Opens the memo file of a table that has one, when it is first needed. A missing memo file
// leaves the rows readable; only the notes are out of reach.
bool OpenMemo(Table& t) {
    if (t.memoFd >= 0) return true;
    if (!t.header.hasMemo()) return false;
    t.memoFd = OpenExisting(t.basePath + ".DBT", t.dbtPath, t.memoWritable);
    return t.memoFd >= 0;
}

// Puts new descriptors in place of the table's (after its files were replaced). lock, when
// given, is the lock already taken on the new table file; otherwise the lock is taken again on
// it when it was held.
void ReplaceDescriptors(Table& t, int fd, int memoFd, std::unique_ptr<platform::ByteLock> lock = nullptr) {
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

void BuildTargets(Table& t) {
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

bool ValidRow(const Table& t, int n) { return n >= 1 && static_cast<std::uint32_t>(n) <= t.count; }

bool WritableRow(const Table& t, int n) {
    return t.writable && (ValidRow(t, n) || (t.appendPending && static_cast<std::uint64_t>(n) == t.count + 1ull));
}

// Reads and checks the header of the open table file and counts its rows.
bool ReadHeader(Table& t) {
    auto size = SizeOf(t.fd);
    if (!size || *size < dbf::HeaderSize) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size, 4096)));
    if (!ReadAt(t.fd, bytes.data(), bytes.size(), 0)) return false;
    std::size_t headerLength = dbf::HeaderLengthOf(bytes.data());
    if (headerLength > bytes.size()) {
        if (headerLength > *size) return false;
        bytes.resize(headerLength);
        if (!ReadAt(t.fd, bytes.data(), bytes.size(), 0)) return false;
    }
    std::optional<Header> header = dbf::ParseHeader(bytes.data(), bytes.size(), *size);
    if (!header) return false;
    t.header = std::move(*header);
    t.rawHeader.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(t.header.headerLength));
    t.count = std::min<std::uint32_t>(dbf::RowsPresent(t.header, *size), INT_MAX - 1);
    t.rowBuffer.resize(t.header.rowLength);
    BuildTargets(t);
    return true;
}

// Once the lock is held: the table as it now is. Another program may have put a new file in
// place since the table was opened (the lock was then taken on the old one) or appended rows;
// the file is opened again when its name leads elsewhere, and the header and count read afresh.
bool Refresh(Table& t) {
    for (int attempt = 0; attempt < 5 && !platform::IsFileAt(t.fd, t.dbfPath); ++attempt) {
        bool writable = false;
        std::string opened;
        const int fd = OpenExisting(t.dbfPath, opened, writable);
        if (fd < 0) return false;
        auto lock = std::make_unique<platform::ByteLock>(fd);
        if (!lock->LockWithin(platform::LockWaitMilliseconds)) {
            ::close(fd);
            return false;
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
    ForgetLoadedRows(t);
    const bool pending = t.appendPending;
    if (!ReadHeader(t)) return false;
    t.appendPending = pending;
    return true;
}

// Takes the table's lock, waiting for it a short time, and brings the table up to date.
bool TakeLock(Table& t) {
    if (t.lock && t.lock->locked()) return true;
    if (!t.lock) t.lock = std::make_unique<platform::ByteLock>(t.fd);
    if (!t.lock->LockWithin(platform::LockWaitMilliseconds)) return false;
    if (!Refresh(t)) {
        if (t.lock) t.lock->Unlock();
        return false;
    }
    return true;
}

// Writes the date of the last change, and the row count when this handle changed it, into the
// header. Called while the lock is still held. False when the header could not be written.
bool FlushHeader(Table& t) {
    if (!t.changed || !t.writable) return true;
    platform::LocalTime now = platform::Now();
    std::uint8_t bytes[7];
    dbf::EncodeDateAndCount(bytes, now.year, now.month, now.day, t.count);
    const bool written = WriteAt(t.fd, bytes, t.countChanged ? 7 : 3, 1);
    t.changed = false;
    t.countChanged = false;
    return written;
}

// Puts an encoded row on disk: in place for an existing row; for the row just appended, the
// row first and then the count, so a failure leaves the rows before it as they were. A failed
// write that made the file longer is cut back.
int StoreRow(Table& t, int n, const char* row) {
    std::uint64_t at = t.header.headerLength + static_cast<std::uint64_t>(n - 1) * t.header.rowLength;
    if (static_cast<std::uint32_t>(n) > t.count) {
        auto size = SizeOf(t.fd);
        if (!size) return -1;
        if (!WriteOrUndo(t.fd, row, t.header.rowLength, at, *size)) return -1;
        std::uint8_t countBytes[4];
        dbf::PutU32(countBytes, t.count + 1);
        if (!WriteAt(t.fd, countBytes, 4, 4)) {
            (void)::ftruncate(t.fd, static_cast<off_t>(*size));
            return -1;
        }
        t.count += 1;
        t.appendPending = false;
        t.countChanged = true;
        t.changed = true;
        return 0;
    }
    if (!WriteAt(t.fd, row, t.header.rowLength, at)) return -1;
    if (static_cast<std::uint32_t>(n) <= t.rowsLoaded)
        std::memcpy(t.rows.data() + static_cast<std::size_t>(n - 1) * t.header.rowLength, row, t.header.rowLength);
    t.changed = true;
    return 0;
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
std::vector<std::size_t> MemoColumnsOf(const Table& t) {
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
bool RenumberMemos(const Table& t, char* raw, const std::vector<std::size_t>& memoColumns, PackedMemos& memos) {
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
bool WritePackedFiles(Table& t, platform::ReplacementFile& memo, platform::ReplacementFile& table,
                      std::uint64_t& memoSize, std::uint64_t& tableSize) {
    Writer memoOut(memo), tableOut(table);
    std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
    memoOut.Put(block0.data(), block0.size());
    tableOut.Put(t.rawHeader.data(), t.rawHeader.size());
    PackedMemos memos(t.memoFd, memoOut);
    const std::vector<std::size_t> memoColumns = MemoColumnsOf(t);
    char* raw = t.rowBuffer.data();
    for (std::uint32_t i = 1; i <= t.count; ++i)
        if (!ReadRawRow(t, i, raw) || !RenumberMemos(t, raw, memoColumns, memos) ||
            !tableOut.Put(raw, t.header.rowLength))
            return false;
    std::uint8_t nextBytes[4];
    dbf::PutU32(nextBytes, static_cast<std::uint32_t>(memos.nextBlock));
    if (!memoOut.Flush() || !tableOut.Flush() || !WriteAt(memo.fd(), nextBytes, 4, 0)) return false;
    if (::fsync(memo.fd()) != 0 || ::fsync(table.fd()) != 0) return false;
    memoSize = memoOut.written();
    tableSize = tableOut.written();
    return true;
}

// The previous memo file stays as BAK: a second name for it, or a copy.
bool KeepMemoBackup(const Table& t, const std::string& backup) {
    if (std::string old = platform::FindExistingFile(backup); !old.empty()) ::unlink(old.c_str());
    ::unlink(backup.c_str());
    return ::link(t.dbtPath.c_str(), backup.c_str()) == 0 || CopyFileTo(t.memoFd, backup);
}

// The new table could not take its name after the new memo file took its own: the old table
// refers to the old memo numbers, so the old memo file is put back, and the marker then goes.
void PutOldMemoBack(Table& t, const std::string& backup, MarkerGuard& marker) {
    if (::rename(backup.c_str(), t.dbtPath.c_str()) != 0) return;
    int reopened = ::open(t.dbtPath.c_str(), O_RDWR | O_CLOEXEC);
    if (reopened >= 0) ReplaceDescriptors(t, t.fd, reopened);
    (void)::link(t.dbtPath.c_str(), backup.c_str());
    marker.keep = false;
}

// Renames the new memo file and then the new table into place, and removes the marker.
bool RenamePackedFiles(Table& t, platform::ReplacementFile& memo, platform::ReplacementFile& table,
                       MarkerGuard& marker, const std::string& backup) {
    if (!memo.Commit()) return false;
    marker.keep = true;
    ReachedPackStep(PackStep::MemoRenamed);
    if (!table.Commit()) {
        PutOldMemoBack(t, backup, marker);
        return false;
    }
    ReachedPackStep(PackStep::TableRenamed);
    ::unlink(marker.path.c_str());
    platform::SyncDirectoryOf(marker.path);
    ReachedPackStep(PackStep::MarkerRemoved);
    return true;
}

}  // namespace

void TableStore::SetPackStepHookForTesting(void (*hook)(PackStep)) { PackStepHook() = hook; }

int TableStore::CreateTable(std::string_view path, const std::vector<FieldSpec>& specs) {
    if (path.empty()) return -1;
    std::optional<Header> header = NewHeaderOf(specs);
    if (!header) return -1;

    std::string base(path);
    std::string dbfPath = platform::ResolvePath(base + ".DBF");
    if (dbfPath.empty() || platform::FileExists(dbfPath)) return -1;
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
        if (dbtPath.empty() || !memo.Create(dbtPath, mode)) return -1;
        std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
        if (!memo.Append(block0.data(), block0.size()) || ::fsync(memo.fd()) != 0) return -1;
    }
    platform::ReplacementFile table;
    if (!table.Create(dbfPath, mode)) return -1;
    std::vector<std::uint8_t> bytes = dbf::EncodeHeader(*header, true);
    if (!table.Append(bytes.data(), bytes.size()) || ::fsync(table.fd()) != 0) return -1;
    if (header->hasMemo() && !PlaceNewMemoFile(memo, dbtPath, dbfPath)) return -1;
    if (!PlaceNewTable(table, dbfPath)) {
        // Another creation's table may have come first: it keeps the memo file it found.
        if (header->hasMemo() && !platform::FileExists(dbfPath) && platform::IsFileAt(memo.fd(), dbtPath))
            ::unlink(dbtPath.c_str());
        return -1;
    }
    platform::SyncDirectoryOf(dbfPath);
    return 0;
}

TableHandle TableStore::OpenTable(std::string_view path) {
    if (path.empty()) return NoTable;
    platform::TreatFileSizeLimitAsWriteError();
    auto t = std::make_unique<Table>();
    std::string base(path);
    t->fd = OpenExisting(base + ".DBF", t->dbfPath, t->writable);
    if (t->fd < 0) return NoTable;

    // A pack that was cut short is finished first, under the table's lock (a pack that is
    // still running holds it; its marker is then left alone).
    const std::string marker = PendingPackPathOf(t->dbfPath);
    if (::access(marker.c_str(), F_OK) == 0) {
        platform::ByteLock lock(t->fd);
        if (lock.LockWithin(platform::LockWaitMilliseconds) && ::access(marker.c_str(), F_OK) == 0)
            FinishPendingPack(t->dbfPath, marker);
        lock.Unlock();
        ::close(t->fd);
        t->fd = OpenExisting(t->dbfPath, t->dbfPath, t->writable);
        if (t->fd < 0) return NoTable;
    }

    t->basePath = base;
    if (!ReadHeader(*t)) return NoTable;

    auto& tables = Tables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (!tables[i]) {
            tables[i] = std::move(t);
            return static_cast<TableHandle>(i);
        }
    tables.push_back(std::move(t));
    return static_cast<TableHandle>(tables.size() - 1);
}

bool TableStore::LockTable(TableHandle handle) {
    Table* t = Lookup(handle);
    return t && TakeLock(*t);
}

bool TableStore::UnlockTable(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t || !t->lock || !t->lock->locked()) return true;
    const bool written = FlushHeader(*t);
    t->lock->Unlock();
    return written;
}

bool TableStore::IsLocked(TableHandle handle) {
    Table* t = Lookup(handle);
    return t && t->lock && t->lock->locked();
}

int TableStore::RowCount(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return 0;
    return static_cast<int>(t->count + (t->appendPending ? 1 : 0));
}

int TableStore::LoadRows(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return -1;
    ForgetLoadedRows(*t);
    const std::size_t bytes = static_cast<std::size_t>(t->count) * t->header.rowLength;
    t->rows.resize(bytes);
    if (bytes > 0 && !ReadAt(t->fd, t->rows.data(), bytes, t->header.headerLength)) {
        ForgetLoadedRows(*t);
        return -1;
    }
    t->rowsLoaded = t->count;
    return 0;
}

std::vector<FieldSpec> TableStore::Fields(TableHandle handle) {
    std::vector<FieldSpec> specs;
    if (Table* t = Lookup(handle))
        for (const Field& f : t->header.fields)
            specs.push_back({f.name, f.type, static_cast<int>(f.width), f.decimals});
    return specs;
}

int TableStore::ReadRow(TableHandle handle, int n, TableRow& row) {
    row.clear();
    Table* t = Lookup(handle);
    if (!t || !ValidRow(*t, n)) return -1;
    const char* raw = RawRow(*t, static_cast<std::uint32_t>(n));
    if (!raw) return -1;
    row.resize(t->header.fields.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!dbf::DecodeField(t->header.fields[i], Stored(*t, raw, i), row[i])) {
            row.clear();
            return -1;
        }
    return raw[0] == '*' ? 1 : 0;
}

int TableStore::ReadRow(TableHandle handle, int n, EventRecord& record) {
    ClearEvent(record);
    Table* t = Lookup(handle);
    if (!t || !ValidRow(*t, n)) return -1;
    const char* raw = RawRow(*t, static_cast<std::uint32_t>(n));
    if (!raw) return -1;
    TableValue value;
    for (std::size_t i = 0; i < t->targets.size(); ++i) {
        Target target = t->targets[i];
        if (target == Target::None) continue;
        const Field& f = t->header.fields[i];
        std::string_view stored = Stored(*t, raw, i);
        std::size_t width = 0;
        if (char* text = TextOf(record, target, width)) {
            StoreText(text, width, stored);
            continue;
        }
        // Numbers and the memo block are read as such whatever type letter their column has.
        Field as = f;
        as.type = target == Target::Notes ? 'M' : 'N';
        if (!dbf::DecodeField(as, stored, value)) {
            ClearEvent(record);
            return -1;
        }
        if (target == Target::Notes) record.NOTES = value.block;
        else *NumberOf(record, target) = value.number;
    }
    return raw[0] == '*' ? 1 : 0;
}

int TableStore::WriteRow(TableHandle handle, int n, const TableRow& row) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !TakeLock(*t) || !WritableRow(*t, n) || row.size() != t->header.fields.size())
        return -1;
    std::vector<char> raw(t->header.rowLength, ' ');
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Field& f = t->header.fields[i];
        if (!dbf::EncodeField(f, row[i], raw.data() + f.offset)) return -1;
    }
    return StoreRow(*t, n, raw.data());
}

int TableStore::WriteRow(TableHandle handle, int n, const EventRecord& record) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !TakeLock(*t) || !WritableRow(*t, n)) return -1;
    std::vector<char> raw(t->header.rowLength, ' ');
    // Columns the record has no field for keep the row's bytes.
    if (t->hasUnmappedColumns && ValidRow(*t, n) && !ReadRawRow(*t, static_cast<std::uint32_t>(n), raw.data()))
        return -1;
    raw[0] = ' ';
    TableValue value;
    for (std::size_t i = 0; i < t->targets.size(); ++i) {
        Target target = t->targets[i];
        const Field& f = t->header.fields[i];
        char* out = raw.data() + f.offset;
        if (target == Target::None) {
            if (!ValidRow(*t, n) && !dbf::EncodeField(f, TableValue{}, out)) return -1;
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
        if (!dbf::EncodeField(as, value, out)) return -1;
    }
    return StoreRow(*t, n, raw.data());
}

int TableStore::AppendRow(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !TakeLock(*t) || t->count >= static_cast<std::uint32_t>(INT_MAX - 1)) return -1;
    t->appendPending = true;
    return static_cast<int>(t->count + 1);
}

int TableStore::RemoveRow(TableHandle handle, int n) {
    Table* t = Lookup(handle);
    if (!t || !ValidRow(*t, n)) return -1;
    std::vector<std::uint32_t> kept;
    kept.reserve(t->count);
    for (std::uint32_t i = 1; i <= t->count; ++i)
        if (i != static_cast<std::uint32_t>(n)) kept.push_back(i);
    return RewriteRows(handle, kept);
}

int TableStore::RewriteRows(TableHandle handle, const std::vector<std::uint32_t>& rows) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !TakeLock(*t)) return -1;
    std::vector<bool> seen(t->count + 1, false);
    for (std::uint32_t n : rows) {
        if (n < 1 || n > t->count || seen[n]) return -1;
        seen[n] = true;
    }
    platform::ReplacementFile temp;
    if (!temp.Create(t->dbfPath, ModeOf(t->fd))) return -1;

    std::vector<std::uint8_t> head = t->rawHeader;
    dbf::PutU32(head.data() + 4, static_cast<std::uint32_t>(rows.size()));
    Writer out(temp);
    out.Put(head.data(), head.size());
    for (std::uint32_t n : rows) {
        const char* raw = RawRow(*t, n);
        if (!raw || !out.Put(raw, t->header.rowLength)) return -1;
    }
    // The new file is locked before it takes the name, so no other program gets in between.
    auto lock = std::make_unique<platform::ByteLock>(temp.fd());
    if (!out.Flush() || !lock->Lock() || !temp.Commit()) return -1;

    ForgetLoadedRows(*t);
    ReplaceDescriptors(*t, temp.Release(), t->memoFd, std::move(lock));
    t->rawHeader = std::move(head);
    t->count = static_cast<std::uint32_t>(rows.size());
    t->appendPending = false;
    t->changed = true;
    t->countChanged = true;
    return 0;
}

int TableStore::ReadMemo(TableHandle handle, std::uint32_t block, NotesBuffer& buffer) {
    Table* t = Lookup(handle);
    if (!t || block == 0 || !OpenMemo(*t)) return -1;
    std::string text;
    if (GatherMemo(t->memoFd, block, NotesLimit - 1, text) != MemoRead::Ended) return -1;
    if (std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    buffer = platform::IsUtf8(text) ? std::move(text) : platform::CutToWidth(platform::AsUtf8(text), NotesLimit - 1);
    return 0;
}

int TableStore::WriteMemo(TableHandle handle, std::uint32_t& block, std::string_view text) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !TakeLock(*t) || !OpenMemo(*t) || !t->memoWritable) return -1;
    text = text.substr(0, std::min(text.find('\0'), NotesLimit - 1));
    if (text.empty()) {
        block = 0;
        return 0;
    }
    std::string stored(text);
    std::replace(stored.begin(), stored.end(), static_cast<char>(dbf::EndOfFile), ' ');
    auto size = SizeOf(t->memoFd);
    if (!size) return -1;
    std::uint32_t start = dbf::NextFreeBlock(*size);
    std::vector<std::uint8_t> bytes = dbf::EncodeMemo(stored);
    std::uint64_t next = start + static_cast<std::uint64_t>(bytes.size() / dbf::MemoBlockSize);
    if (next > 0xFFFFFFFFull) return -1;
    std::uint8_t nextBytes[4];
    dbf::PutU32(nextBytes, static_cast<std::uint32_t>(next));
    if (!WriteOrUndo(t->memoFd, bytes.data(), bytes.size(), static_cast<std::uint64_t>(start) * dbf::MemoBlockSize,
                     *size))
        return -1;
    if (!WriteOrUndo(t->memoFd, nextBytes, 4, 0, *size)) {
        // Nothing before the old end of the file was touched; cut off what was added.
        (void)::ftruncate(t->memoFd, static_cast<off_t>(*size));
        return -1;
    }
    t->changed = true;
    block = start;
    return 0;
}

int TableStore::PackMemos(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return -1;
    if (!t->header.hasMemo()) return 0;
    if (!t->writable || !TakeLock(*t) || !OpenMemo(*t) || !t->memoWritable) return -1;

    // The marker names the new files before they exist; they are written beside the old ones.
    MarkerGuard marker{PendingPackPathOf(t->dbfPath)};
    const std::string newMemoPath = platform::ReplacementFile::NameBeside(t->dbtPath);
    const std::string newTablePath = platform::ReplacementFile::NameBeside(t->dbfPath);
    marker.fd = WriteMarker(marker.path, t->dbtPath, newMemoPath, newTablePath);
    if (marker.fd < 0) return -1;
    ReachedPackStep(PackStep::MarkerWritten);

    platform::ReplacementFile memo, table;
    std::uint64_t memoSize = 0, tableSize = 0;
    if (!memo.CreateAs(t->dbtPath, newMemoPath, ModeOf(t->memoFd)) ||
        !table.CreateAs(t->dbfPath, newTablePath, ModeOf(t->fd)) ||
        !WritePackedFiles(*t, memo, table, memoSize, tableSize))
        return -1;
    const std::string backup = BackupPathOf(t->dbtPath);
    if (!KeepMemoBackup(*t, backup) || !MarkPackComplete(marker.fd, memoSize, tableSize)) return -1;
    ReachedPackStep(PackStep::NewFilesComplete);

    // The new table is locked before it takes the name, so no other program gets in between.
    auto lock = std::make_unique<platform::ByteLock>(table.fd());
    if (!lock->Lock() || !RenamePackedFiles(*t, memo, table, marker, backup)) return -1;

    ForgetLoadedRows(*t);
    ReplaceDescriptors(*t, table.Release(), memo.Release(), std::move(lock));
    t->changed = true;
    return 0;
}

bool TableStore::CloseTable(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return true;
    const bool written = FlushHeader(*t);
    Tables()[static_cast<std::size_t>(handle)].reset();
    return written;
}

}  // namespace knot
