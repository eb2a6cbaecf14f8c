// The pack of a table's memos: both files written beside the old ones, then renamed in under a marker.
#include "storage/TableState.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include "storage/PendingPack.h"

#include <cerrno>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace knot {
namespace tableparts {
namespace {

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

// The memo columns, and the first column of each name in blockColumns whatever its type letter
// (a reader of the table takes its numbers as memo blocks): the memos they refer to are kept.
std::vector<std::size_t> MemoColumnsOf(const State& t, const std::vector<std::string_view>& blockColumns) {
    std::vector<bool> holds(t.header.fields.size(), false);
    for (std::size_t i = 0; i < t.header.fields.size(); ++i)
        if (t.header.fields[i].type == 'M') holds[i] = true;
    for (std::string_view name : blockColumns)
        for (std::size_t i = 0; i < t.header.fields.size(); ++i)
            if (platform::SameNoCase(t.header.fields[i].name, name)) {
                holds[i] = true;
                break;
            }
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < holds.size(); ++i)
        if (holds[i]) columns.push_back(i);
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
        // block column of another type that holds no number refers to no memo.
        if (!dbf::DecodeField(f, Stored(t, raw, column), value)) {
            if (memoType) return false;
            continue;
        }
        if (!memos.Move(value.block, value.block) || !dbf::EncodeField(f, value, raw + f.offset)) return false;
    }
    return true;
}

// Writes the new memo file and the new table, whole and flushed to disk.
bool WritePackedFiles(State& t, platform::ReplacementFile& memo, platform::ReplacementFile& table,
                      const std::vector<std::string_view>& blockColumns) {
    Writer memoOut(memo), tableOut(table);
    std::vector<std::uint8_t> block0 = dbf::NewMemoFileHeader();
    memoOut.Put(block0.data(), block0.size());
    tableOut.Put(t.rawHeader.data(), t.rawHeader.size());
    PackedMemos memos(t.memoFd, memoOut);
    const std::vector<std::size_t> memoColumns = MemoColumnsOf(t, blockColumns);
    std::vector<char> rows;
    if (!ReadRawRows(t, rows)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
        char* raw = rows.data() + static_cast<std::size_t>(i) * t.header.rowLength;
        if (!RenumberMemos(t, raw, memoColumns, memos) || !tableOut.Put(raw, t.header.rowLength)) return false;
    }
    std::uint8_t nextBytes[4];
    dbf::PutU32(nextBytes, static_cast<std::uint32_t>(memos.nextBlock));
    if (!memoOut.Flush() || !tableOut.Flush() || !WriteAt(memo.fd(), nextBytes, 4, 0)) return false;
    return ::fsync(memo.fd()) == 0 && ::fsync(table.fd()) == 0;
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

}  // namespace tableparts

using namespace tableparts;

TableResult Table::PackMemos(const std::vector<std::string_view>& blockColumns) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (!t.header.hasMemo()) return TableOk;
    VerbLock lock(t, true);
    if (!lock.result()) return lock.result();
    if (TableResult opened = OpenMemo(t); !opened) return lock.Finish(opened);
    if (!t.memoWritable) return lock.Finish(Failed(TableFailure::ReadOnly));

    // The marker names the new files before they exist; they are written beside the old ones.
    MarkerGuard marker{pack::MarkerPathOf(t.dbfPath)};
    const std::string newMemoPath = platform::ReplacementFile::NameBeside(t.dbtPath);
    const std::string newTablePath = platform::ReplacementFile::NameBeside(t.dbfPath);
    marker.fd = pack::WriteMarker(marker.path, t.dbtPath, newMemoPath, newTablePath);
    if (marker.fd < 0) return lock.Finish(WriteFailure());
    ReachedWriteStep(WriteStep::MarkerWritten);

    platform::ReplacementFile memo, table;
    if (!memo.CreateAs(t.dbtPath, newMemoPath, ModeOf(t.memoFd)) ||
        !table.CreateAs(t.dbfPath, newTablePath, ModeOf(t.fd)) || !WritePackedFiles(t, memo, table, blockColumns))
        return lock.Finish(WriteFailure());
    // What each file of the pair holds before and after, for the open after a kill.
    const auto oldMemo = pack::ContentOf(t.memoFd), oldTable = pack::ContentOf(t.fd);
    const auto newMemo = pack::ContentOf(memo.fd()), newTable = pack::ContentOf(table.fd());
    if (!oldMemo || !oldTable || !newMemo || !newTable) return lock.Finish(ReadFailure());
    const std::string backup = pack::BackupPathOf(t.dbtPath);
    if (!KeepMemoBackup(t, backup) || !pack::MarkComplete(marker.fd, *oldMemo, *oldTable, *newMemo, *newTable))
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

}  // namespace knot
