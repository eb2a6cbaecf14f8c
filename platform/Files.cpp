// Files and directories: the program directory, case-blind name lookup, listing, byte locks, replacement files.
#include "platform/Files.h"

#include "platform/ProcessState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The longest wait of LockWithin a test set; negative while none is set.
std::atomic<int> lockWaitForTesting{-1};

const ProcessStateReset lockWaitReset(
    "lock wait", [] { lockWaitForTesting = -1; },
    [] {
        const int wait = lockWaitForTesting;
        return wait < 0 ? std::string("as asked") : "at most " + std::to_string(wait) + " ms";
    });

struct DirCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed opendir needs no guard here.
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

std::string Join(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    if (base.back() == '/') return base + std::string(name);
    return base + "/" + std::string(name);
}

// The name in directory that matches name without regard to case, or an empty text. Where
// several names differ only in case, the first in byte order is taken, so the choice is stable.
std::string FindNameNoCase(const std::string& directory, std::string_view name) {
    DirPtr dir(opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) return {};
    std::string best;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view candidate(entry->d_name);
        // readdir gives names in no set order, so the whole directory is read and the smallest
        // match kept: "README" wins over "ReadMe" whichever comes first.
        if (SameNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    return best;
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    // stat follows symbolic links, so a link to a regular file counts as one and a dangling link
    // does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string HomeDirectory() {
    // An empty HOME counts as unset and falls through to the user database. The strings of that
    // entry lie in buffer, so the directory is copied into the result before buffer goes.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

std::string ExecutablePath() {
    std::string target(4096, '\0');
    for (;;) {
        ssize_t got = ::readlink("/proc/self/exe", target.data(), target.size());
        if (got < 0) return {};
        // readlink cuts a long target without an error and adds no terminator, so a result that
        // fills the buffer may be incomplete. Only a shorter one is accepted; otherwise the buffer
        // doubles and the link is read again.
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::string ExecutableDirectory() {
    const std::string path = ExecutablePath();
    const std::size_t slash = path.rfind('/');
    // The slash is kept, so a file name can be appended directly: "/opt/app/run" gives
    // "/opt/app/". An unreadable path gives an empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Turns a path with backslashes, a drive letter or the wrong case into one that fits the disk.
// With home "/home/u" and a directory "docs" there, "C:\Docs\new.txt" becomes
// "/home/u/Docs/new.txt", and the walk then corrects "Docs" to "docs" and keeps "new.txt" as typed
// if nothing matches. The result therefore also serves for files yet to be created; empty means an
// empty path or a drive other than C.
std::string ResolvePath(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');

    // A drive letter: "C:" is the home directory, every other drive is missing.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        if (LowerAsciiLetter(text[0]) != 'c') return {};
        std::string rest = text.substr(2);
        std::string home = HomeDirectory();
        if (home.empty()) home = "/";
        // "C:\x" and "C:x" both land below home. A home of "/" can leave a doubled slash here,
        // which the walk below drops.
        text = (rest.empty() || rest.front() == '/') ? home + rest : Join(home, rest);
    }
    if (text.empty()) return {};

    const bool absolute = text.front() == '/';
    const bool trailingSlash = text.back() == '/';
    std::string built = absolute ? "/" : "";
    bool missing = false;  // once a component is missing, nothing below it can exist
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = text.find('/', pos);
        if (next == std::string::npos) next = text.size();
        std::string_view part = std::string_view(text).substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;  // doubled separators
        std::string name(part);
        if (!missing && part != "." && part != "..") {
            struct stat st{};
            // The exact spelling wins; the directory is searched only when it is absent. lstat
            // accepts a dangling link as present, so its name is not swapped for another.
            if (::lstat(Join(built, part).c_str(), &st) != 0) {
                std::string found = FindNameNoCase(built, part);
                if (found.empty()) missing = true;
                else name = found;
            }
        }
        built = Join(built, name);
    }
    // The walk drops a closing slash, so it is put back, except where the result is the root and
    // already ends in one.
    if (trailingSlash && (built.empty() || built.back() != '/')) built += '/';
    return built;
}

bool FileExists(std::string_view path) { return IsRegularFile(ResolvePath(path)); }

std::string FindExistingFile(std::string_view path) {
    std::string resolved = ResolvePath(path);
    return IsRegularFile(resolved) ? resolved : std::string();
}

std::vector<std::string> ListFilesByExtension(std::string_view directory, std::string_view ext) {
    std::vector<std::string> names;
    // Both ".txt" and "txt" are accepted. An empty extension selects the names without a dot and
    // those ending in one.
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    std::string resolved = directory.empty() ? std::string(".") : ResolvePath(directory);
    if (resolved.empty()) return names;
    DirPtr dir(opendir(resolved.c_str()));
    if (!dir) return names;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name(entry->d_name);
        std::size_t dot = name.rfind('.');
        std::string_view nameExt = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
        if (!SameNoCase(nameExt, ext)) continue;
        // Some file systems report no entry type, and links have a type of their own; both are
        // settled by a stat of the full path.
        if (entry->d_type != DT_REG && !IsRegularFile(Join(resolved, name))) continue;
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeDirectories(const std::string& directory, unsigned mode) {
    struct stat st{};
    if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Starts at 1 so that a leading slash does not yield an empty name. For "a/b" the cuts fall at
    // 1 and 3, making "a" and then "a/b".
    for (std::size_t pos = 1; pos <= directory.size(); ++pos) {
        if (pos != directory.size() && directory[pos] != '/') continue;
        std::string part = directory.substr(0, pos);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is let through above, also when another process was quicker, so this last look makes
    // sure that a directory, not a file, bears the name.
    return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// One attempt at byte 0: an open-file-description lock (F_OFD_SETLK), owned by the open file
// and not by the process, so that closing another descriptor of the same file (knot's own or a
// library's) never drops it. There is no fallback to a process-owned lock: one could be lost
// that way. A descriptor open for reading only takes a read lock, which keeps writers out all
// the same.
int SetByteLock(int fd, short type) {
    if (type == F_WRLCK && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) type = F_RDLCK;
    struct flock request{};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    request.l_pid = 0;  // required of open-file-description locks
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &request);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

// Compares device and inode, not names. After a rename puts a new file at path, a descriptor
// opened earlier still refers to the old one and the answer is false.
bool IsFileAt(int fd, const std::string& path) {
    struct stat held{}, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string_view FileNameOf(std::string_view path) {
    // Backslash and colon end a directory part too, so "C:a.txt" gives "a.txt". The result is a
    // view into path and lives no longer than its text.
    const std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

unsigned ReplacementMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : NewFileMode();
}

unsigned NewFileMode() {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

bool ByteLock::Lock() {
    if (locked_) return true;
    if (fd_ < 0) return false;
    locked_ = SetByteLock(fd_, F_WRLCK) == 0;
    return locked_;
}

void SetLockWaitForTesting(int milliseconds) { lockWaitForTesting = milliseconds < 0 ? 0 : milliseconds; }

bool ByteLock::LockWithin(int milliseconds) {
    if (Lock()) return true;
    if (const int most = lockWaitForTesting; most >= 0) milliseconds = std::min(milliseconds, most);
    // Waiting helps only while another holder has the byte (a bad descriptor stays bad).
    auto heldByAnother = [] { return errno == EAGAIN || errno == EACCES; };
    if (fd_ < 0 || !heldByAnother()) return false;
    // Short pauses first (a list build or a row write holds the lock for milliseconds), then
    // longer ones, so a waiter neither spins nor lags far behind the holder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto pause = std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (Lock()) return true;
        if (!heldByAnother()) return false;
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
    return false;
}

void ByteLock::Unlock() {
    if (!locked_) return;
    (void)SetByteLock(fd_, F_UNLCK);
    locked_ = false;
}

// By default this signal ends the process. Ignored, it lets the write fail with EFBIG, which
// WriteAt reports as false. The setting holds for the whole process.
void TreatFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) ::close(fd_);
    // Whatever was not committed is removed, so a caller can simply return on an error. After a
    // commit the temporary name no longer exists.
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
}

std::string ReplacementFile::NameBeside(const std::string& target) {
    static unsigned counter = 0;
    return target + ".knot.tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

bool ReplacementFile::CreateAs(const std::string& target, const std::string& name, unsigned mode) {
    TreatFileSizeLimitAsWriteError();
    target_ = target;
    // O_EXCL refuses a name already taken. path_ is set only after success, so the destructor
    // cannot delete a file that someone else made.
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd_ < 0) return false;
    path_ = name;
    (void)::fchmod(fd_, static_cast<mode_t>(mode));  // the mode asked for, whatever the umask
    return true;
}

bool ReplacementFile::Create(const std::string& target, unsigned mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (CreateAs(target, NameBeside(target), mode)) return true;
        // Only a taken name is worth another try, as NameBeside counts on to a new one; a missing
        // directory or a lack of rights would fail each time.
        if (errno != EEXIST) break;
    }
    return false;
}

bool ReplacementFile::Append(const void* data, std::size_t size) {
    // written_ is the offset of the next write and moves only after a complete one, so a failed
    // piece is not counted.
    if (fd_ < 0 || !WriteAt(fd_, data, size, written_)) return false;
    written_ += size;
    return true;
}

bool ReplacementFile::Commit() {
    if (fd_ < 0 || committed_) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents. The rename swaps the files in one step, so readers
    // find the old or the new one whole.
    if (::fsync(fd_) != 0 || ::rename(path_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    SyncDirectoryOf(target_);
    return true;
}

// Hands the open descriptor, which now refers to the file at the target, to the caller, who must
// close it; the destructor then leaves it alone. Before a commit the answer is -1 and nothing
// changes.
int ReplacementFile::Release() {
    if (!committed_) return -1;
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

// The process id in a name ending in ".knot.tmp<pid>-<n>", or 0 for any other name: a name
// other programs would not give their own files, since the sweep deletes such files in shared
// folders too.
long ReplacementOwner(std::string_view name) {
    constexpr std::string_view Mark = ".knot.tmp";
    const std::size_t at = name.rfind(Mark);
    if (at == std::string_view::npos) return 0;
    std::string_view rest = name.substr(at + Mark.size());
    const std::size_t dash = rest.find('-');
    // For "a.txt.knot.tmp412-3" the rest is "412-3", giving 412. An empty id or counter is turned
    // down here, and "412-3-4" fails below because "3-4" is not all digits.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    const std::string_view pid = rest.substr(0, dash);
    const std::string_view counter = rest.substr(dash + 1);
    const auto digits = [](std::string_view text) {
        // Nine digits at most keeps stol below from overflowing.
        return text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pid) || !digits(counter)) return 0;
    return std::stol(std::string(pid));
}

}  // namespace

int RemoveStaleReplacements(const std::string& directory) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = ReplacementOwner(entry->d_name);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Being denied permission
        // also means it does, so only ESRCH marks the file as left over.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        stale.push_back(entry->d_name);
    }
    ::closedir(dir);
    const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    int removed = 0;
    // Deleting waits until the listing is closed, so the directory does not change while it is
    // read. lstat keeps links and directories with a matching name out of it.
    for (const std::string& name : stale) {
        struct stat st{};
        const std::string path = prefix + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

bool ReplaceFile(const std::string& target, std::string_view bytes, unsigned mode) {
    ReplacementFile file;
    // Each step runs only if the one before succeeded. On a failure file's destructor removes the
    // temporary file, and up to the rename the target keeps its old contents.
    return file.Create(target, mode) && file.Append(bytes.data(), bytes.size()) && file.Commit();
}

bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 is the end of the file: fewer bytes than asked for count as failure,
        // though out may already be partly filled.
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
        if (put <= 0) return false;  // a full disk, or EFBIG beyond the file size limit
        // A write may take only part of the bytes, so the loop goes on from where it stopped.
        p += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

void SyncDirectoryOf(const std::string& path) {
    const int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the directory makes a rename in it last through a crash. It is a best effort: errors
    // are not reported, as the file itself is already in place.
    if (dirFd < 0) return;
    (void)::fsync(dirFd);
    ::close(dirFd);
}

}  // namespace platform
