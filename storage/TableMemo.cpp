// Memos of a table: reading one, and the append of new ones that is undone when the rows are not written.
#include "storage/TableState.h"

#include "platform/Clock.h"
#include "platform/CodePages.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <unistd.h>

namespace knot {
namespace tableparts {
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

// Opens the memo file of a table that has one, when it is first needed. A missing memo file
// leaves the rows readable; only the memos are out of reach.
TableResult OpenMemo(State& t) {
    if (t.memoFd >= 0) return TableOk;
    if (!t.header.hasMemo()) return Failed(TableFailure::NotesMissing);
    t.memoFd = OpenExisting(t.basePath + ".DBT", t.dbtPath, t.memoWritable);
    if (t.memoFd >= 0) return TableOk;
    return Failed(errno == ENOENT ? TableFailure::NotesMissing : TableFailure::CannotOpen, errno);
}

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

}  // namespace tableparts

using namespace tableparts;

TableResult Table::ReadMemo(std::uint32_t block, std::string& buffer) {
    if (!IsOpen()) return Failed(TableFailure::Closed);
    State& t = *state_;
    if (block == 0) return Failed(TableFailure::NoSuchRow);
    if (TableResult opened = OpenMemo(t); !opened) return opened;
    std::string text;
    switch (GatherMemo(t.memoFd, block, MemoLimit - 1, text)) {
    case MemoRead::Ended: break;
    case MemoRead::Beyond: return Failed(TableFailure::NoSuchRow);
    case MemoRead::Unended: return Failed(TableFailure::Damaged);
    case MemoRead::Failed: return ReadFailure();
    }
    if (std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    buffer = platform::IsUtf8(text) ? std::move(text)
                                    : platform::CutToWidth(platform::AsUtf8(text, platform::CodePageOfLanguageDriver(
                                                                                      t.header.languageDriver)),
                                                           MemoLimit - 1);
    return TableOk;
}

}  // namespace knot
