// The table's lock: taking it, the table read afresh under it, its end; a killed pack or append settled.
#include "storage/TableState.h"

#include "platform/Clock.h"

#include "storage/PendingPack.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot {
namespace tableparts {
bool PackPending(const State& t) { return ::access(pack::MarkerPathOf(t.dbfPath).c_str(), F_OK) == 0; }

// Under the table's lock: finishes or undoes a pack a killed process left (see PendingPack.h).
// Damaged when its files are neither the old pair nor the new one; they are left as they are.
TableResult SettlePendingPack(const State& t) {
    const std::string marker = pack::MarkerPathOf(t.dbfPath);
    if (::access(marker.c_str(), F_OK) != 0) return TableOk;
    return pack::FinishPendingPack(t.dbfPath, marker) == pack::Settled::Unsettled ? Failed(TableFailure::Damaged)
                                                                                  : TableOk;
}

// Puts new descriptors in place of the table's (after its files were replaced). lock, when
// given, is the lock already taken on the new table file; otherwise the lock is taken again on
// it when it was held.
void ReplaceDescriptors(State& t, int fd, int memoFd, std::unique_ptr<platform::ByteLock> lock) {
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

// Reads the start of a file into bytes, at most its size; bytes ends as long as what was read.
bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// Reads and checks the header of the open table file and counts its rows. A header that cannot
// be trusted, or a row count the file does not hold (a file cut short), is Damaged, with its
// cause in words in t.damage.
TableResult ReadHeader(State& t) {
    t.damage.clear();
    if (!SizeOf(t.fd)) return Failed(TableFailure::CannotOpen, errno);
    // The header first and the file's length after it: an append writes its rows before its
    // count, so the length then covers the rows counted also while another process appends.
    std::vector<std::uint8_t> bytes(4096);
    if (!ReadUpTo(t.fd, bytes)) return ReadFailure();
    if (bytes.size() >= dbf::HeaderSize) {
        const std::size_t headerLength = dbf::HeaderLengthOf(bytes.data());
        if (headerLength > bytes.size() && bytes.size() == 4096) {
            bytes.resize(headerLength);
            if (!ReadUpTo(t.fd, bytes)) return ReadFailure();
        }
    }
    auto size = SizeOf(t.fd);
    if (!size) return Failed(TableFailure::CannotOpen, errno);
    std::optional<Header> header = dbf::ParseHeader(bytes.data(), bytes.size(), *size, &t.damage);
    if (!header) return Failed(TableFailure::Damaged);
    std::size_t columns = 1;
    for (const Field& f : header->fields) columns += f.width;
    if (columns != header->rowLength) {
        t.damage = "the record length " + std::to_string(header->rowLength) + " is not the columns' width " +
                   std::to_string(columns);
        return Failed(TableFailure::Damaged);
    }
    const std::uint32_t present = dbf::RowsPresent(*header, *size);
    if (present < header->rowCount) {
        t.damage = "the header counts " + std::to_string(header->rowCount) + " rows but the file holds " +
                   std::to_string(present) + " (it was cut short)";
        return Failed(TableFailure::Damaged);
    }
    t.header = std::move(*header);
    t.rawHeader.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(t.header.headerLength));
    t.count = std::min<std::uint32_t>(present, INT_MAX - 1);
    t.columnsStamp = NewColumnsStamp();
    ForgetKeptRows(t);
    return TableOk;
}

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
    if (PackPending(t))
        if (TableResult settled = SettlePendingPack(t); !settled) return settled;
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


}  // namespace tableparts

using namespace tableparts;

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
