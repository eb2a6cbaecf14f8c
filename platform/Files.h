// Files and directories: the program directory, case-blind lookup of names, listing, locking, replacing.
#pragma once

#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The running executable's path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// The directory of the running executable, ending with "/".
std::string ExecutableDirectory();

// The user's home directory: $HOME, else the password database's; empty when neither knows.
std::string HomeDirectory();

// Turns a path text of the old form into a Linux path: "\" and "/" both separate; a leading
// drive "C:" (any case) is the user's home directory; any other drive letter gives an empty
// path (no such drive). Each existing component is matched whatever the case of its name, so
// "KNOTAN.DBF" finds "knotan.dbf"; components that do not exist are kept as given.
std::string ResolvePath(std::string_view path);

// The directory part of a path, without its last "/": "." for a bare name, "/" for a name in
// the root directory.
std::string DirectoryOf(const std::string& path);
// The file name at the end of a path or name: what follows its last "/", "\" or a drive's ":".
std::string_view FileNameOf(std::string_view path);

// Whether a regular file exists at the resolved path.
bool FileExists(std::string_view path);

// Whether the open file fd is the file path names now (same device and inode); false when path
// names nothing. A file renamed over path or removed since fd was opened is no longer it.
bool IsFileAt(int fd, const std::string& path);

// The resolved path of an existing file, or an empty text when there is none.
std::string FindExistingFile(std::string_view path);

// The names (not paths) of the regular files in a directory whose extension equals ext
// (without the dot, compared without regard to case), sorted by name.
std::vector<std::string> ListFilesByExtension(std::string_view directory, std::string_view ext);

// Creates the directory and its missing parents with the given permission bits (existing ones
// are kept as they are). True when the directory exists afterwards.
bool MakeDirectories(const std::string& directory, unsigned mode);

// How long a lock is waited for before the work goes on without it (or fails, for a write).
inline constexpr int LockWaitMilliseconds = 2000;

// A write lock of byte 0 of an open file descriptor: an open-file-description lock (fcntl
// F_OFD_SETLK), so two descriptors of one file conflict even within one process, and closing
// another descriptor of the file does not release it. Released on unlock or when the object
// goes. Other programs that share the tables take the same kind of lock on the same byte.
class ByteLock {
public:
    explicit ByteLock(int fd) : fd_(fd) {}
    ~ByteLock() { Unlock(); }
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;
    // One attempt; false at once when another holder has the byte.
    bool Lock();
    // Attempts until the byte is had or milliseconds have passed (or the shorter wait a test set).
    bool LockWithin(int milliseconds);
    void Unlock();
    bool locked() const { return locked_; }
private:
    int fd_;
    bool locked_ = false;
};

// For a test that holds a lock on purpose: from now on every LockWithin waits at most
// milliseconds, so the work that must give up does so at once. A process-wide value, which
// ResetProcessState puts back (each wait then as long as its caller asks).
void SetLockWaitForTesting(int milliseconds);

// Makes a write beyond the process's file size limit fail with EFBIG (a failed write the caller
// sees and undoes) instead of ending the process with SIGXFSZ. Called by every writer.
void TreatFileSizeLimitAsWriteError();

// The permission bits a new file gets: 0666 less the process's umask.
unsigned NewFileMode();
// The permission bits a file written in place of path gets: those of the file there now, or
// NewFileMode() when there is none.
unsigned ReplacementMode(const std::string& path);

// Writes a new version of a file beside it and renames it into place, so readers and a crash
// see either the old file or the whole new one. Create() makes the file beside the target
// (same directory, a name no other file has); Commit() flushes it to disk, renames it over the
// target and flushes the directory. A file that is not committed is removed when the object
// goes. Release() hands over the descriptor after a commit, for a caller that goes on using it.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False when the file cannot be made (the directory is missing or not writable).
    bool Create(const std::string& target, unsigned mode = 0600);
    // As Create, under a name chosen beforehand with NameBeside (for a caller that records the
    // name before the file exists); false when a file of that name exists.
    bool CreateAs(const std::string& target, const std::string& name, unsigned mode = 0600);
    // A name beside target that no file of this process has used: target + ".knot.tmp<pid>-<n>".
    static std::string NameBeside(const std::string& target);
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Writes all of bytes at the current end of what was written so far.
    bool Append(const void* data, std::size_t size);
    // fsync, then rename over target; false (the target unchanged) on any failure.
    bool Commit();
    // The descriptor of the committed file, now the caller's to close.
    int Release();

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
    std::uint64_t written_ = 0;
};

// Removes the files a ReplacementFile of a process that no longer runs left in directory (a
// write killed before its commit): names ending in ".knot.tmp<pid>-<n>" whose process is gone.
// Files of running processes, this one included, and every other file are kept. Returns how
// many were removed.
int RemoveStaleReplacements(const std::string& directory);

// Replaces the file at target by bytes through a ReplacementFile with the given mode.
bool ReplaceFile(const std::string& target, std::string_view bytes, unsigned mode);

// Reads or writes exactly size bytes at offset of an open file, going on after interrupted and
// short transfers; false on an error or (reading) the end of the file.
bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset);
bool WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset);

// Flushes a directory's entries (after a rename into it) to disk; failures are ignored.
void SyncDirectoryOf(const std::string& path);

}  // namespace platform
