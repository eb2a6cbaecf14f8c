// The pending-pack marker: written before a pack's new files, read by the next open to finish or undo it.
#include "storage/PendingPack.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace knot::pack {
namespace {

// A pack puts two new files in place, the memo file first and then the table; a process killed
// between the two renames would leave the new memo numbers beside the old rows. Before it
// writes the new files, the pack leaves a marker beside the table (extension PCK) that names
// them; once both are complete on disk it records what each file of the pair holds before and
// after, turns the marker's state from W (writing) to R (renaming), renames, and removes the
// marker. The open that finds a marker, holding the table's lock, settles it (FinishPendingPack).
//
// Marker layout, text lines:
//   OFFSET  SIZE  MEANING
//   0       12    "KNOT PACK 2\n"
//   12      2     state: "W\n" new files being written, "R\n" complete, being renamed
//   14      152   four contents, each 20 decimal digits of length, a blank, 16 hex digits of
//                 hash and "\n": the old memo file, the old table, the new memo file, the new
//                 table (zeros in state W)
//   166     ...   file names in the table's directory, one a line: the memo file, the staged
//                 new memo file, the staged new table
constexpr std::string_view MarkerMagic = "KNOT PACK 2\n";
constexpr std::size_t MarkerStateAt = 12, ContentsAt = 14, ContentLine = 38, NamesAt = ContentsAt + 4 * ContentLine;

std::string ContentField(const Content& c) {
    char line[ContentLine + 1];
    std::snprintf(line, sizeof line, "%020llu %016llx\n", static_cast<unsigned long long>(c.size),
                  static_cast<unsigned long long>(c.hash));
    return std::string(line, ContentLine);
}

std::optional<Content> ParseContent(std::string_view line) {
    Content c;
    if (line.size() < ContentLine || line[20] != ' ' || line[ContentLine - 1] != '\n') return std::nullopt;
    auto [sizeEnd, sizeError] = std::from_chars(line.data(), line.data() + 20, c.size);
    auto [hashEnd, hashError] = std::from_chars(line.data() + 21, line.data() + 37, c.hash, 16);
    if (sizeError != std::errc() || sizeEnd != line.data() + 20 || hashError != std::errc() ||
        hashEnd != line.data() + 37)
        return std::nullopt;
    return c;
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Marker {
    char state = 0;
    Content oldMemo, oldTable, newMemo, newTable;
    std::string memoPath, newMemoPath, newTablePath;
};

// Reads a marker; nothing when it is not one a pack wrote whole.
std::optional<Marker> ReadMarker(const std::string& markerPath) {
    int fd = ::open(markerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string text(8192, '\0');
    ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    ::close(fd);
    if (got < static_cast<ssize_t>(NamesAt)) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    if (text.compare(0, MarkerMagic.size(), MarkerMagic) != 0) return std::nullopt;
    Marker marker;
    marker.state = text[MarkerStateAt];
    Content* contents[] = {&marker.oldMemo, &marker.oldTable, &marker.newMemo, &marker.newTable};
    for (std::size_t i = 0; i < 4; ++i) {
        auto c = ParseContent(std::string_view(text).substr(ContentsAt + i * ContentLine, ContentLine));
        if (!c) return std::nullopt;
        *contents[i] = *c;
    }
    const std::string directory = platform::DirectoryOf(markerPath) + "/";
    std::string* names[] = {&marker.memoPath, &marker.newMemoPath, &marker.newTablePath};
    std::size_t at = NamesAt;
    for (std::string* name : names) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos || end == at) return std::nullopt;
        std::string file = text.substr(at, end - at);
        if (file.find('/') != std::string::npos || file == "." || file == "..") return std::nullopt;
        *name = directory + file;
        at = end + 1;
    }
    // The staged files are the pack's own: names a replacement file gets.
    for (const std::string* staged : {&marker.newMemoPath, &marker.newTablePath})
        if (NameOf(*staged).find(".knot.tmp") == std::string::npos) return std::nullopt;
    return marker;
}

// Removes a staged file the marker names (the pack's own, never another file).
void RemoveStaged(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

// Puts the old memo file back from its BAK copy, when that copy holds it.
bool RestoreOldMemo(const Marker& m) {
    const std::string backup = BackupPathOf(m.memoPath);
    if (ContentAt(backup) != std::optional<Content>(m.oldMemo)) return false;
    const std::string restored = platform::ReplacementFile::NameBeside(m.memoPath);
    if (::link(backup.c_str(), restored.c_str()) != 0) return false;
    if (::rename(restored.c_str(), m.memoPath.c_str()) == 0) return true;
    ::unlink(restored.c_str());
    return false;
}

Settled Settle(const Marker& m, const std::string& dbfPath) {
    // State W: no rename has been made; the staged files are unfinished.
    if (m.state != 'R') {
        RemoveStaged(m.newMemoPath);
        RemoveStaged(m.newTablePath);
        return Settled::Undone;
    }
    const std::optional<Content> memoNow = ContentAt(m.memoPath), tableNow = ContentAt(dbfPath);
    const bool memoDone = memoNow == m.newMemo, tableDone = tableNow == m.newTable;
    const bool memoStaged = !memoDone && ContentAt(m.newMemoPath) == m.newMemo;
    const bool tableStaged = !tableDone && ContentAt(m.newTablePath) == m.newTable;
    if ((memoDone || memoStaged) && (tableDone || tableStaged)) {
        if (memoStaged && ::rename(m.newMemoPath.c_str(), m.memoPath.c_str()) != 0) return Settled::Unsettled;
        if (tableStaged && ::rename(m.newTablePath.c_str(), dbfPath.c_str()) != 0) return Settled::Unsettled;
        RemoveStaged(m.newMemoPath);
        RemoveStaged(m.newTablePath);
        return Settled::Finished;
    }
    // The new pair cannot be had (a staged file was lost): the old pair stays, or comes back.
    if (tableNow != m.oldTable) return Settled::Unsettled;
    if (memoNow != m.oldMemo && !(memoDone && RestoreOldMemo(m))) return Settled::Unsettled;
    RemoveStaged(m.newMemoPath);
    RemoveStaged(m.newTablePath);
    return Settled::Undone;
}

}  // namespace

std::optional<Content> ContentOf(int fd) {
    // FNV-1a over the bytes, eight lanes at a time so that long files hash quickly.
    constexpr std::uint64_t Basis = 0xcbf29ce484222325ull, Prime = 0x100000001b3ull;
    std::uint64_t lanes[8];
    std::fill(std::begin(lanes), std::end(lanes), Basis);
    std::vector<unsigned char> buffer(1u << 16);
    Content c;
    for (;;) {
        ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(c.size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            std::uint64_t& lane = lanes[(c.size + static_cast<std::uint64_t>(i)) & 7];
            lane = (lane ^ buffer[static_cast<std::size_t>(i)]) * Prime;
        }
        c.size += static_cast<std::uint64_t>(got);
    }
    std::uint64_t hash = Basis;
    for (std::uint64_t lane : lanes)
        for (int shift = 0; shift < 64; shift += 8) hash = (hash ^ ((lane >> shift) & 0xff)) * Prime;
    c.hash = hash;
    return c;
}

std::optional<Content> ContentAt(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    std::optional<Content> c;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) c = ContentOf(fd);
    ::close(fd);
    return c;
}

std::string WithExtension(const std::string& path, std::string_view ext) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "." + std::string(ext);
    std::string old = path.substr(dot + 1);
    bool lower = std::any_of(old.begin(), old.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return path.substr(0, dot + 1) + (lower ? platform::LowerAscii(ext) : std::string(ext));
}

std::string BackupPathOf(const std::string& memoPath) { return WithExtension(memoPath, "BAK"); }

std::string MarkerPathOf(const std::string& dbfPath) { return WithExtension(dbfPath, "PCK"); }

int WriteMarker(const std::string& markerPath, const std::string& memoPath, const std::string& newMemoPath,
                const std::string& newTablePath) {
    std::string text(MarkerMagic);
    text += "W\n";
    for (int i = 0; i < 4; ++i) text += ContentField(Content{});
    text += NameOf(memoPath) + "\n" + NameOf(newMemoPath) + "\n" + NameOf(newTablePath) + "\n";
    int fd = ::open(markerPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (!platform::WriteAt(fd, text.data(), text.size(), 0) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(markerPath.c_str());
        errno = error;
        return -1;
    }
    platform::SyncDirectoryOf(markerPath);
    return fd;
}

bool MarkComplete(int markerFd, const Content& oldMemo, const Content& oldTable, const Content& newMemo,
                  const Content& newTable) {
    const std::string contents =
        ContentField(oldMemo) + ContentField(oldTable) + ContentField(newMemo) + ContentField(newTable);
    return platform::WriteAt(markerFd, contents.data(), contents.size(), ContentsAt) && ::fsync(markerFd) == 0 &&
           platform::WriteAt(markerFd, "R", 1, MarkerStateAt) && ::fsync(markerFd) == 0;
}

Settled FinishPendingPack(const std::string& dbfPath, const std::string& markerPath) {
    const std::optional<Marker> marker = ReadMarker(markerPath);
    // A marker that is not whole was cut short while it was written, before any new file.
    const Settled settled = marker ? Settle(*marker, dbfPath) : Settled::Undone;
    if (settled == Settled::Unsettled) return settled;
    ::unlink(markerPath.c_str());
    platform::SyncDirectoryOf(dbfPath);
    return settled;
}

}  // namespace knot::pack
