// The modules KNOT.EXE carries inside itself (EmbeddedModules.S): each is copied into an anonymous
// memory file that stays open while the program runs, and the dynamic loader opens it by the
// name /proc/<pid>/fd/<n>, which a debugger in another process can open as well. Where no memory
// file can be made, the copy goes to a private file in the user's runtime directory.
#include "cli/Modules.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The bytes of the built modules, laid into the program by EmbeddedModules.S.
extern "C" const unsigned char knot_window_module[], knot_window_module_end[];
extern "C" const unsigned char knot_exchange_module[], knot_exchange_module_end[];

namespace knot {
namespace {

struct Bytes {
    const unsigned char* begin;
    const unsigned char* end;
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

Bytes ModuleBytes(Module module) {
    return module == Module::Window ? Bytes{knot_window_module, knot_window_module_end}
                                    : Bytes{knot_exchange_module, knot_exchange_module_end};
}

// Writes the whole of bytes to fd; false on a failed write.
bool WriteAll(int fd, Bytes bytes) {
    const unsigned char* at = bytes.begin;
    while (at < bytes.end) {
        const ssize_t written = ::write(fd, at, static_cast<std::size_t>(bytes.end - at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
    }
    return true;
}

// Writes the module into fd. A memory file counts against the file size limit like any file: the
// module is written under the highest limit this process may set (the hard one), and a write
// beyond it fails (EFBIG) instead of ending the program; the limit and the signal's handling
// are put back after.
bool WriteModule(int fd, Bytes bytes) {
    rlimit limit{};
    const bool haveLimit = ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (haveLimit) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_FSIZE, &raised);
    }
    const sighandler_t before = std::signal(SIGXFSZ, SIG_IGN);
    const bool written = WriteAll(fd, bytes);
    const int writeError = written ? 0 : (errno != 0 ? errno : EIO);
    std::signal(SIGXFSZ, before);
    if (haveLimit) (void)::setrlimit(RLIMIT_FSIZE, &limit);
    errno = writeError;
    return written;
}

void* Load(const std::string& path, std::string& error) {
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) error = ::dlerror();
    return handle;
}

// The module in a memory file left open for the life of the process (the loader's name for the
// module stays valid); null with the reason in error.
void* OpenInMemory(const char* name, Bytes bytes, std::string& error) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (!WriteModule(fd, bytes)) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    void* handle = Load("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd), error);
    if (handle == nullptr) ::close(fd);
    return handle;
}

// True when path is a directory of this user's that nobody else may enter.
bool PrivateDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// True when path is this user's regular file holding exactly bytes.
bool HoldsBytes(const std::string& path, Bytes bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        static_cast<std::size_t>(st.st_size) != bytes.size())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    void* mapped = bytes.size() > 0 ? ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (mapped == MAP_FAILED) return false;
    const bool same = std::memcmp(mapped, bytes.begin, bytes.size()) == 0;
    if (mapped != nullptr) ::munmap(mapped, bytes.size());
    return same;
}

// The module as a private file, $XDG_RUNTIME_DIR/knot/<name>-<size>-<hash>.so, written beside and
// renamed in once and used by every later start that carries the same module.
void* OpenAsPrivateFile(const char* name, Bytes bytes, std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') {
        error += "; no runtime directory (XDG_RUNTIME_DIR) for a file of it";
        return nullptr;
    }
    const std::string directory = std::string(runtime) + "/knot";
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error += "; " + directory + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!PrivateDirectory(directory)) {
        error += "; " + directory + " is not a private directory of this user";
        return nullptr;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the module's bytes
    for (const unsigned char* at = bytes.begin; at < bytes.end; ++at) hash = (hash ^ *at) * 1099511628211ull;
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%zu-%016llx.so", bytes.size(), static_cast<unsigned long long>(hash));
    const std::string path = directory + "/" + name + suffix;
    if (HoldsBytes(path, bytes)) return Load(path, error);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error += "; " + directory + ": " + std::strerror(errno);
        return nullptr;
    }
    const bool written = WriteModule(fd, bytes);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error += "; " + path + ": " + std::strerror(written && closed ? errno : writeError);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return Load(path, error);
}

}  // namespace

void* OpenModule(Module module, std::string& error) {
    const char* const name = module == Module::Window ? "knot-window" : "knot-exchange";
    const Bytes bytes = ModuleBytes(module);
    if (void* handle = OpenInMemory(name, bytes, error)) return handle;
    return OpenAsPrivateFile(name, bytes, error);
}

}  // namespace knot
