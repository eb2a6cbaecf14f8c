// Files and directories: the program directory, case-blind lookup of names, listing, locking.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory of the running executable (from /proc/self/exe), ending with "/".
std::string ExecutableDirectory();

// The user's home directory: $HOME, else the password database's; empty when neither knows.
std::string HomeDirectory();

// Turns a path text of the old form into a Linux path: "\" and "/" both separate; a leading
// drive "C:" (any case) is the user's home directory; any other drive letter gives an empty
// path (no such drive). Each existing component is matched whatever the case of its name, so
// "KNOTAN.DBF" finds "knotan.dbf"; components that do not exist are kept as given.
std::string ResolvePath(std::string_view path);

// Whether two names are equal, ASCII letters compared without regard to case (as the old file
// system and settings file compared names).
bool SameNoCase(std::string_view a, std::string_view b);

// Whether a regular file exists at the resolved path.
bool FileExists(std::string_view path);

// The resolved path of an existing file, or an empty text when there is none.
std::string FindExistingFile(std::string_view path);

// The names (not paths) of the regular files in a directory whose extension equals ext
// (without the dot, compared without regard to case), sorted by name.
std::vector<std::string> ListFilesByExtension(std::string_view directory, std::string_view ext);

// Creates the directory and its missing parents with the given permission bits (existing ones
// are kept as they are). True when the directory exists afterwards.
bool MakeDirectories(const std::string& directory, unsigned mode);

// A non-blocking write lock of byte 0 of an open file descriptor (fcntl). Released on unlock or
// when the object goes. Failure to lock is reported, never waited for.
class ByteLock {
public:
    explicit ByteLock(int fd) : fd_(fd) {}
    ~ByteLock() { Unlock(); }
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;
    bool Lock();
    void Unlock();
    bool locked() const { return locked_; }
private:
    int fd_;
    bool locked_ = false;
};

}  // namespace platform
