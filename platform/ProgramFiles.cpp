// The program's supplied files and its tables: package tree detection and first-start seeding.
#include "platform/ProgramFiles.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// <prefix>/share/knot/ of an executable directory <prefix>/bin/, or an empty text.
std::string PackageShareDirectory(const std::string& executableDirectory) {
    std::string dir = executableDirectory;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos || dir.compare(slash + 1, std::string::npos, "bin") != 0) return {};
    const std::string share = dir.substr(0, slash + 1) + "share/knot/";
    return IsDirectory(share) ? share : std::string();
}

// Copies from to a new file to: written beside it under a temporary name and linked into
// place, so an existing to (made meanwhile by another process) is kept. True when to was made.
bool CopyToNewFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return false;
    const std::string text = bytes.str();
    ReplacementFile file;
    const std::string temporary = ReplacementFile::NameBeside(to);
    if (!file.CreateAs(to, temporary, NewFileMode()) || !file.Append(text.data(), text.size()) ||
        ::fsync(file.fd()) != 0)
        return false;
    // The file is linked under its own name only; the temporary name goes when file does.
    const bool linked = ::link(file.path().c_str(), to.c_str()) == 0;
    if (linked) SyncDirectoryOf(to);
    return linked;
}

}  // namespace

std::string SuppliedFilesDirectory(const std::string& executableDirectory) {
    const std::string share = PackageShareDirectory(executableDirectory);
    return share.empty() ? WithSlash(executableDirectory) : share;
}

std::string SuppliedFilesDirectory() { return SuppliedFilesDirectory(ExecutableDirectory()); }

std::string UserTablesDirectory() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return WithSlash(data) + "knot/";
    return WithSlash(HomeDirectory()) + ".local/share/knot/";
}

std::string TablesDirectory(const std::string& executableDirectory) {
    if (executableDirectory.empty()) return {};
    const std::string supplied = SuppliedFilesDirectory(executableDirectory);
    if (supplied == WithSlash(executableDirectory) && ::access(supplied.c_str(), W_OK) == 0) return supplied;
    const std::string user = UserTablesDirectory();
    if (!MakeDirectories(user, 0700)) return supplied;
    SeedTables(supplied, user);
    return user;
}

std::string TablesDirectory() { return TablesDirectory(ExecutableDirectory()); }

int SeedTables(const std::string& from, const std::string& to) {
    int copied = 0;
    bool failed = false;
    for (const char* ext : {"DBF", "DBT"}) {
        for (const std::string& name : ListFilesByExtension(from, ext)) {
            if (!FindExistingFile(WithSlash(to) + name).empty()) continue;
            if (CopyToNewFile(WithSlash(from) + name, WithSlash(to) + name)) ++copied;
            else if (FindExistingFile(WithSlash(to) + name).empty()) failed = true;
        }
    }
    return failed ? -1 : copied;
}

}  // namespace platform
