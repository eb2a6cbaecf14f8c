// One setup at a time: an fcntl lock on a file of the user's runtime directory.
#include "setup/SetupLock.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

std::string SetupLock::LockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/knot-setup.lock";
    return "/tmp/knot-setup-" + std::to_string(::getuid()) + ".lock";
}

namespace {

// The lock file, opened for locking; -1 when it cannot be opened or is not a file of this user.
// A link planted in a shared /tmp is not followed.
int OpenLockFile() {
    const std::string path = SetupLock::LockPath();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SetupLock::SetupLock() : fd_(OpenLockFile()), lock_(fd_) { held_ = fd_ >= 0 && lock_.Lock(); }

SetupLock::~SetupLock() {
    lock_.Unlock();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace setup
