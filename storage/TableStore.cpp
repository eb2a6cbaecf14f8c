// The table kit over dBASE III files: handles, row and memo I/O, rewrites beside the file.
#include "storage/TableStore.h"

#include "platform/Clock.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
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
    bool changed = false;
    std::unique_ptr<platform::ByteLock> lock;
    std::vector<char> rowBuffer;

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

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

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

// A new file beside path, with a name no other file has, for writing a replacement.
int CreateBeside(const std::string& path, std::string& tempPath, mode_t mode) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// A temporary file that is removed unless it was put in place.
struct TempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TempFile() {
        if (!kept) {
            if (fd >= 0) ::close(fd);
            if (!path.empty()) ::unlink(path.c_str());
        }
    }
    // Hands over the descriptor once the file has been renamed into place.
    int Keep() {
        kept = true;
        return fd;
    }
};

// Buffered sequential writing into a temporary file.
class Writer {
public:
    explicit Writer(int fd) : fd_(fd) {}
    bool Put(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), p, p + size);
        return buffer_.size() < (1u << 16) || Flush();
    }
    bool Flush() {
        if (!ok_) return false;
        ok_ = WriteAt(fd_, buffer_.data(), buffer_.size(), offset_);
        offset_ += buffer_.size();
        buffer_.clear();
        return ok_;
    }
    std::uint64_t offset() const { return offset_ + buffer_.size(); }
private:
    int fd_;
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> buffer_;
    bool ok_ = true;
};

mode_t ModeOf(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return 0644;
    return st.st_mode & 07777;
}

bool Finish(TempFile& temp, mode_t mode) {
    return ::fchmod(temp.fd, mode) == 0 && ::fsync(temp.fd) == 0;
}

bool ReadRawRow(Table& t, std::uint32_t n, char* out) {
    return ReadAt(t.fd, out, t.header.rowLength,
                  t.header.headerLength + static_cast<std::uint64_t>(n - 1) * t.header.rowLength);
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

// The name the previous memo file keeps after packing: its extension becomes BAK (bak when the
// extension is in lower case).
std::string BackupPathOf(const std::string& memoPath) {
    std::size_t slash = memoPath.rfind('/');
    std::size_t dot = memoPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return memoPath + ".BAK";
    std::string ext = memoPath.substr(dot + 1);
    bool lower = std::any_of(ext.begin(), ext.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return memoPath.substr(0, dot + 1) + (lower ? "bak" : "BAK");
}

// Copies a whole file to a new name, through a temporary file renamed into place.
bool CopyFileTo(int fromFd, const std::string& to) {
    auto size = SizeOf(fromFd);
    if (!size) return false;
    TempFile copy;
    copy.fd = CreateBeside(to, copy.path, 0600);
    if (copy.fd < 0) return false;
    std::vector<char> buffer(1u << 16);
    for (std::uint64_t at = 0; at < *size;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *size - at));
        if (!ReadAt(fromFd, buffer.data(), want, at) || !WriteAt(copy.fd, buffer.data(), want, at)) return false;
        at += want;
    }
    if (!Finish(copy, ModeOf(fromFd)) || ::rename(copy.path.c_str(), to.c_str()) != 0) return false;
    return true;
}

// Opens the memo file of a table that has one, when it is first needed. A missing memo file
// leaves the rows readable; only the notes are out of reach.
bool OpenMemo(Table& t) {
    if (t.memoFd >= 0) return true;
    if (!t.header.hasMemo()) return false;
    t.memoFd = OpenExisting(t.basePath + ".DBT", t.dbtPath, t.memoWritable);
    return t.memoFd >= 0;
}

// Puts new descriptors in place of the table's (after its files were replaced), keeping the
// byte lock when it was held.
void ReplaceDescriptors(Table& t, int fd, int memoFd) {
    bool wasLocked = t.lock && t.lock->locked();
    t.lock.reset();
    if (fd != t.fd) {
        ::close(t.fd);
        t.fd = fd;
    }
    if (memoFd != t.memoFd) {
        if (t.memoFd >= 0) ::close(t.memoFd);
        t.memoFd = memoFd;
    }
    if (wasLocked) {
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

// Puts an encoded row on disk: in place for an existing row; for the row just appended, the
// row first and then the count, so a failure leaves the rows before it as they were.
int StoreRow(Table& t, int n, const char* row) {
    std::uint64_t at = t.header.headerLength + static_cast<std::uint64_t>(n - 1) * t.header.rowLength;
    if (!WriteAt(t.fd, row, t.header.rowLength, at)) return -1;
    t.changed = true;
    if (static_cast<std::uint32_t>(n) > t.count) {
        std::uint8_t countBytes[4];
        dbf::PutU32(countBytes, t.count + 1);
        if (!WriteAt(t.fd, countBytes, 4, 4)) return -1;
        t.count += 1;
        t.appendPending = false;
    }
    return 0;
}

}  // namespace

int TableStore::CreateTable(std::string_view path, const std::vector<FieldSpec>& specs) {
    if (path.empty()) return -1;
    std::vector<Field> fields;
    for (const FieldSpec& s : specs) {
        if (s.width < 0 || s.width > 255 || s.decimals < 0 || s.decimals > 255) return -1;
        Field f;
        f.name = s.name;
        f.type = s.type;
        f.width = static_cast<std::size_t>(s.width);
        f.decimals = s.decimals;
        fields.push_back(std::move(f));
    }
    platform::LocalTime now = platform::Now();
    std::optional<Header> header = dbf::NewHeader(std::move(fields), now.year, now.month, now.day);
    if (!header) return -1;

    std::string base(path);
    std::string dbfPath = platform::ResolvePath(base + ".DBF");
    if (dbfPath.empty() || platform::FileExists(dbfPath)) return -1;

    if (header->hasMemo()) {
        std::string dbtPath = platform::ResolvePath(base + ".DBT");
        if (dbtPath.empty()) return -1;
        TempFile memo;
        memo.fd = CreateBeside(dbtPath, memo.path, 0666);
        if (memo.fd < 0) return -1;
        std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
        if (!WriteAt(memo.fd, block0.data(), block0.size(), 0) || ::fsync(memo.fd) != 0) return -1;
        if (::rename(memo.path.c_str(), dbtPath.c_str()) != 0) return -1;
        ::close(memo.Keep());
    }

    TempFile table;
    table.fd = CreateBeside(dbfPath, table.path, 0666);
    if (table.fd < 0) return -1;
    std::vector<std::uint8_t> bytes = dbf::EncodeHeader(*header, true);
    if (!WriteAt(table.fd, bytes.data(), bytes.size(), 0) || ::fsync(table.fd) != 0) return -1;
    // link() refuses to replace a table that appeared meanwhile; rename() where links are not
    // supported.
    if (::link(table.path.c_str(), dbfPath.c_str()) != 0) {
        if (errno == EEXIST) return -1;
        if (::rename(table.path.c_str(), dbfPath.c_str()) != 0) return -1;
        ::close(table.Keep());
        return 0;
    }
    return 0;  // the temporary name is removed with table
}

TableHandle TableStore::OpenTable(std::string_view path) {
    if (path.empty()) return NoTable;
    auto t = std::make_unique<Table>();
    std::string base(path);
    t->fd = OpenExisting(base + ".DBF", t->dbfPath, t->writable);
    if (t->fd < 0) return NoTable;
    auto size = SizeOf(t->fd);
    if (!size || *size < dbf::HeaderSize) return NoTable;

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size, 4096)));
    if (!ReadAt(t->fd, bytes.data(), bytes.size(), 0)) return NoTable;
    std::size_t headerLength = dbf::HeaderLengthOf(bytes.data());
    if (headerLength > bytes.size()) {
        if (headerLength > *size) return NoTable;
        bytes.resize(headerLength);
        if (!ReadAt(t->fd, bytes.data(), bytes.size(), 0)) return NoTable;
    }
    std::optional<Header> header = dbf::ParseHeader(bytes.data(), bytes.size(), *size);
    if (!header) return NoTable;
    t->header = std::move(*header);
    t->rawHeader.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(t->header.headerLength));
    t->count = std::min<std::uint32_t>(dbf::RowsPresent(t->header, *size), INT_MAX - 1);
    t->rowBuffer.resize(t->header.rowLength);
    BuildTargets(*t);

    t->basePath = base;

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
    if (!t) return false;
    if (!t->lock) t->lock = std::make_unique<platform::ByteLock>(t->fd);
    return t->lock->locked() || t->lock->Lock();
}

void TableStore::UnlockTable(TableHandle handle) {
    if (Table* t = Lookup(handle); t && t->lock) t->lock->Unlock();
}

int TableStore::RowCount(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return 0;
    return static_cast<int>(t->count + (t->appendPending ? 1 : 0));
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
    char* raw = t->rowBuffer.data();
    if (!ReadRawRow(*t, static_cast<std::uint32_t>(n), raw)) return -1;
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
    char* raw = t->rowBuffer.data();
    if (!ReadRawRow(*t, static_cast<std::uint32_t>(n), raw)) return -1;
    TableValue value;
    for (std::size_t i = 0; i < t->targets.size(); ++i) {
        Target target = t->targets[i];
        if (target == Target::None) continue;
        const Field& f = t->header.fields[i];
        std::string_view stored = Stored(*t, raw, i);
        std::size_t width = 0;
        if (char* text = TextOf(record, target, width)) {
            std::size_t length = std::min(width, stored.size());
            std::memcpy(text, stored.data(), length);
            text[length] = '\0';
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
    if (!t || !WritableRow(*t, n) || row.size() != t->header.fields.size()) return -1;
    std::vector<char> raw(t->header.rowLength, ' ');
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Field& f = t->header.fields[i];
        if (!dbf::EncodeField(f, row[i], raw.data() + f.offset)) return -1;
    }
    return StoreRow(*t, n, raw.data());
}

int TableStore::WriteRow(TableHandle handle, int n, const EventRecord& record) {
    Table* t = Lookup(handle);
    if (!t || !WritableRow(*t, n)) return -1;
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
    if (!t || !t->writable || t->count >= static_cast<std::uint32_t>(INT_MAX - 1)) return -1;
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
    if (!t || !t->writable) return -1;
    std::vector<bool> seen(t->count + 1, false);
    for (std::uint32_t n : rows) {
        if (n < 1 || n > t->count || seen[n]) return -1;
        seen[n] = true;
    }
    TempFile temp;
    temp.fd = CreateBeside(t->dbfPath, temp.path, 0600);
    if (temp.fd < 0) return -1;

    std::vector<std::uint8_t> head = t->rawHeader;
    dbf::PutU32(head.data() + 4, static_cast<std::uint32_t>(rows.size()));
    Writer out(temp.fd);
    out.Put(head.data(), head.size());
    char* raw = t->rowBuffer.data();
    for (std::uint32_t n : rows)
        if (!ReadRawRow(*t, n, raw) || !out.Put(raw, t->header.rowLength)) return -1;
    if (!out.Flush() || !Finish(temp, ModeOf(t->fd))) return -1;
    if (::rename(temp.path.c_str(), t->dbfPath.c_str()) != 0) return -1;

    ReplaceDescriptors(*t, temp.Keep(), t->memoFd);
    t->rawHeader = std::move(head);
    t->count = static_cast<std::uint32_t>(rows.size());
    t->appendPending = false;
    t->changed = true;
    return 0;
}

int TableStore::ReadMemo(TableHandle handle, std::uint32_t block, NotesBuffer& buffer) {
    Table* t = Lookup(handle);
    if (!t || block == 0 || !OpenMemo(*t)) return -1;
    std::string text;
    if (GatherMemo(t->memoFd, block, NotesLimit - 1, text) != MemoRead::Ended) return -1;
    if (std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    buffer = std::move(text);
    return 0;
}

int TableStore::WriteMemo(TableHandle handle, std::uint32_t& block, std::string_view text) {
    Table* t = Lookup(handle);
    if (!t || !t->writable || !OpenMemo(*t) || !t->memoWritable) return -1;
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
    if (!WriteAt(t->memoFd, bytes.data(), bytes.size(), static_cast<std::uint64_t>(start) * dbf::MemoBlockSize) ||
        !WriteAt(t->memoFd, nextBytes, 4, 0)) {
        // Nothing before the old end of the file was touched; cut off what was added.
        if (::ftruncate(t->memoFd, static_cast<off_t>(*size)) != 0) { /* the memo stays as dead space */ }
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
    if (!OpenMemo(*t) || !t->writable || !t->memoWritable) return -1;

    std::vector<std::size_t> memoColumns;
    for (std::size_t i = 0; i < t->header.fields.size(); ++i)
        if (t->header.fields[i].type == 'M') memoColumns.push_back(i);

    // The new memo file and the new table are written beside the old ones first.
    TempFile memo, table;
    memo.fd = CreateBeside(t->dbtPath, memo.path, 0600);
    table.fd = CreateBeside(t->dbfPath, table.path, 0600);
    if (memo.fd < 0 || table.fd < 0) return -1;
    Writer memoOut(memo.fd), tableOut(table.fd);
    std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
    memoOut.Put(block0.data(), block0.size());
    tableOut.Put(t->rawHeader.data(), t->rawHeader.size());
    std::uint64_t nextBlock = 1;
    std::unordered_map<std::uint32_t, std::uint32_t> moved;  // old block -> new block
    std::string text;
    char* raw = t->rowBuffer.data();
    for (std::uint32_t i = 1; i <= t->count; ++i) {
        if (!ReadRawRow(*t, i, raw)) return -1;
        for (std::size_t column : memoColumns) {
            const Field& f = t->header.fields[column];
            TableValue value;
            // A memo number that cannot be read cannot be renumbered: stop, changing nothing.
            if (!dbf::DecodeField(f, Stored(*t, raw, column), value)) return -1;
            std::uint32_t newBlock = 0;
            if (value.block != 0) {
                if (auto it = moved.find(value.block); it != moved.end()) {
                    newBlock = it->second;
                } else {
                    MemoRead got = GatherMemo(t->memoFd, value.block, SIZE_MAX, text);
                    if (got == MemoRead::Failed) return -1;
                    if (got == MemoRead::Unended)  // keep what there is, without the block padding
                        while (!text.empty() && text.back() == '\0') text.pop_back();
                    if (got != MemoRead::Beyond && !text.empty()) {
                        std::vector<std::uint8_t> bytes = dbf::EncodeMemo(text);
                        newBlock = static_cast<std::uint32_t>(nextBlock);
                        nextBlock += bytes.size() / dbf::MemoBlockSize;
                        if (nextBlock > 0xFFFFFFFFull || !memoOut.Put(bytes.data(), bytes.size())) return -1;
                    }
                    moved[value.block] = newBlock;
                }
            }
            value.block = newBlock;
            if (!dbf::EncodeField(f, value, raw + f.offset)) return -1;
        }
        if (!tableOut.Put(raw, t->header.rowLength)) return -1;
    }
    std::uint8_t nextBytes[4];
    dbf::PutU32(nextBytes, static_cast<std::uint32_t>(nextBlock));
    if (!memoOut.Flush() || !tableOut.Flush() || !WriteAt(memo.fd, nextBytes, 4, 0)) return -1;
    if (!Finish(memo, ModeOf(t->memoFd)) || !Finish(table, ModeOf(t->fd))) return -1;

    // The previous memo file stays as BAK: a second name for it, or a copy.
    std::string backup = BackupPathOf(t->dbtPath);
    if (std::string old = platform::FindExistingFile(backup); !old.empty()) ::unlink(old.c_str());
    ::unlink(backup.c_str());
    if (::link(t->dbtPath.c_str(), backup.c_str()) != 0 && !CopyFileTo(t->memoFd, backup)) return -1;

    if (::rename(memo.path.c_str(), t->dbtPath.c_str()) != 0) return -1;
    if (::rename(table.path.c_str(), t->dbfPath.c_str()) != 0) {
        // The old table refers to the old memo numbers: put the old memo file back.
        if (::rename(backup.c_str(), t->dbtPath.c_str()) == 0) {
            int reopened = ::open(t->dbtPath.c_str(), O_RDWR | O_CLOEXEC);
            if (reopened >= 0) ReplaceDescriptors(*t, t->fd, reopened);
        }
        return -1;
    }
    ReplaceDescriptors(*t, table.Keep(), memo.Keep());
    t->changed = true;
    return 0;
}

void TableStore::CloseTable(TableHandle handle) {
    Table* t = Lookup(handle);
    if (!t) return;
    if (t->changed && t->writable) {
        platform::LocalTime now = platform::Now();
        std::uint8_t bytes[7];
        dbf::EncodeDateAndCount(bytes, now.year, now.month, now.day, t->count);
        WriteAt(t->fd, bytes, sizeof bytes, 1);
    }
    Tables()[static_cast<std::size_t>(handle)].reset();
}

}  // namespace knot
