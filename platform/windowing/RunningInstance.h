// One running copy of the windowed program per user: a later start hands over to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

namespace platform {

// The running copy of a program for this user holds a lock file and listens on a local socket,
// both in the user's runtime directory ($XDG_RUNTIME_DIR, else a private directory of /tmp).
// The lock goes with the process however it ends, so a socket left behind by a killed copy is
// recognised as stale (its lock is free) and replaced.
class RunningInstance {
public:
    enum class Claim {
        Running,      // no other copy runs: this process is the one (Listen() takes requests)
        HandedOver,   // another copy runs and was asked to come to the front
        Unavailable,  // no runtime directory, or the other copy did not answer: run on alone
    };

    // name: the program's name, the stem of the lock and socket files.
    explicit RunningInstance(std::string name);
    ~RunningInstance();
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    // Takes the lock, or asks the copy that holds it to come to the front; request (one line,
    // without a newline) goes with the hand-over, for the running copy to follow.
    Claim ClaimOrHandOver(const std::string& request = {});
    // After Running, with a Qt application: calls activate for each later start, with the
    // request that start sent (empty when it sent none).
    void Listen(std::function<void(const std::string& request)> activate);

    // The name of program's running copy on this display: program, then "-wayland-" or "-x11-"
    // and the display's name ('/' made '_'); program alone without a display.
    static std::string NameForDisplay(const std::string& program);

    // The directory of the lock and the socket (made private to the user when missing); empty
    // when there is none.
    static std::string RuntimeDirectory();
    std::string SocketPath() const;

private:
    void acceptRequests();
    std::string name_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::function<void(const std::string&)> activate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Brings a window of this process to the front with the keyboard, as a hand-over asks: shown
// again when minimised, raised and activated. The request comes from another process, so the
// focus is given at the window server's current time, not at the time of this process's last
// input, which the server would refuse as older than the focus change since.
void BringToFront(QWidget* window);

}  // namespace platform
