// Loading of the modules embedded in knot: their bytes copied into an anonymous memory file, which
// the dynamic loader opens by its /proc/self/fd name.
#include "cli/Modules.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// The bytes of the built modules, laid into the program by EmbeddedModules.S.
extern "C" const unsigned char knot_window_module[], knot_window_module_end[];
extern "C" const unsigned char knot_exchange_module[], knot_exchange_module_end[];

namespace knot {
namespace {

// Writes the whole of [begin, end) to fd; false on a failed write.
bool WriteAll(int fd, const unsigned char* begin, const unsigned char* end) {
    while (begin < end) {
        const ssize_t written = ::write(fd, begin, static_cast<std::size_t>(end - begin));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        begin += written;
    }
    return true;
}

// Writes the module into fd. A memory file counts against the file size limit like any file: the
// module is written under the highest limit this process may set (the hard one), and a write
// beyond it fails (EFBIG) instead of ending the program; the limit and the signal's handling
// are put back after.
bool WriteModule(int fd, const unsigned char* begin, const unsigned char* end) {
    rlimit limit{};
    const bool haveLimit = ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (haveLimit) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_FSIZE, &raised);
    }
    const sighandler_t before = std::signal(SIGXFSZ, SIG_IGN);
    const bool written = WriteAll(fd, begin, end);
    const int writeError = errno;
    std::signal(SIGXFSZ, before);
    if (haveLimit) (void)::setrlimit(RLIMIT_FSIZE, &limit);
    errno = writeError;
    return written;
}

// The module opened, or null with the reason in error.
void* OpenModule(const char* name, const unsigned char* begin, const unsigned char* end, std::string& error) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    void* handle = nullptr;
    if (WriteModule(fd, begin, end)) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        handle = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) error = ::dlerror();
    } else {
        error = std::strerror(errno != 0 ? errno : EIO);
    }
    // The loader keeps its own mapping of the file.
    ::close(fd);
    return handle;
}

}  // namespace

int RunInModule(Module module, const CommandLine& line, std::ostream& err) {
    const bool window = module == Module::Window;
    const char* const name = window ? "knot-window" : "knot-exchange";
    std::string error;
    void* handle = window ? OpenModule(name, knot_window_module, knot_window_module_end, error)
                          : OpenModule(name, knot_exchange_module, knot_exchange_module_end, error);
    using Entry = int (*)(const CommandLine*);
    Entry entry = nullptr;
    if (handle != nullptr) {
        entry = reinterpret_cast<Entry>(::dlsym(handle, "KnotModuleCommand"));
        if (entry == nullptr) error = ::dlerror();
    }
    if (entry == nullptr) {
        err << "knot: cannot load its " << (window ? "window" : "calendar exchange") << " module: " << error << "\n";
        return 1;
    }
    return entry(&line);
}

}  // namespace knot
