// Files and directories: the program directory, case-blind name lookup, listing by extension, byte locks.
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DirCloser {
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
        if (SameNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    return best;
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

std::string ExecutableDirectory() {
    std::string target(4096, '\0');
    for (;;) {
        ssize_t got = ::readlink("/proc/self/exe", target.data(), target.size());
        if (got < 0) return {};
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            break;
        }
        target.resize(target.size() * 2);
    }
    std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {};
    return target.substr(0, slash + 1);
}

std::string ResolvePath(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');

    // A drive letter: "C:" is the home directory, every other drive is missing.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        if (FoldCase(text[0]) != 'c') return {};
        std::string rest = text.substr(2);
        std::string home = HomeDirectory();
        if (home.empty()) home = "/";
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
            if (::lstat(Join(built, part).c_str(), &st) != 0) {
                std::string found = FindNameNoCase(built, part);
                if (found.empty()) missing = true;
                else name = found;
            }
        }
        built = Join(built, name);
    }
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
        if (entry->d_type != DT_REG && !IsRegularFile(Join(resolved, name))) continue;
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeDirectories(const std::string& directory, unsigned mode) {
    struct stat st{};
    if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    for (std::size_t pos = 1; pos <= directory.size(); ++pos) {
        if (pos != directory.size() && directory[pos] != '/') continue;
        std::string part = directory.substr(0, pos);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ByteLock::Lock() {
    if (locked_) return true;
    if (fd_ < 0) return false;
    struct flock request{};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd_, F_SETLK, &request);
    } while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
    return locked_;
}

void ByteLock::Unlock() {
    if (!locked_) return;
    struct flock request{};
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    (void)::fcntl(fd_, F_SETLK, &request);
    locked_ = false;
}

}  // namespace platform
