// The lock that lets one setup run at a time for a user.
#pragma once

#include "platform/Files.h"

#include <string>

namespace setup {

// A write lock on a file in the user's runtime directory ($XDG_RUNTIME_DIR/knot-setup.lock, or
// /tmp/knot-setup-<uid>.lock without one), held while the object lives.
class SetupLock {
public:
    SetupLock();
    ~SetupLock();
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;

    // Whether this process holds the lock (false when another setup holds it, or the lock file
    // cannot be opened).
    bool held() const { return held_; }

    static std::string LockPath();

private:
    int fd_ = -1;
    platform::ByteLock lock_;
    bool held_ = false;
};

}  // namespace setup
