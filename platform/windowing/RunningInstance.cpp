// The per-user running copy of the windowed program: its lock, its local socket, and the hand-over of a later start.
#include "platform/windowing/RunningInstance.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr char Request[] = "activate\n";

// An address for path; false when the path is too long for one.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects to the running copy and sends it the request; false when nobody answers.
bool SendRequest(const std::string& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd, Request, sizeof Request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof Request - 1);
    ::close(fd);
    return sent;
}

// A directory that exists, belongs to this user and nobody else can enter.
bool PrivateDirectory(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (::lstat(path.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

RunningInstance::RunningInstance(std::string name) : name_(std::move(name)) {}

RunningInstance::~RunningInstance() {
    notifier_.reset();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(SocketPath().c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with the descriptor
}

std::string RunningInstance::NameForDisplay(const std::string& program) {
    std::string name = program;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (wayland && *wayland)
        name += std::string("-wayland-") + wayland;
    else if (x11 && *x11)
        name += std::string("-x11-") + x11;
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string RunningInstance::RuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && PrivateDirectory(runtime)) return runtime;
    const std::string fallback = "/tmp/" + std::to_string(::getuid()) + "-runtime";
    return PrivateDirectory(fallback) ? fallback : std::string();
}

std::string RunningInstance::SocketPath() const {
    const std::string dir = RuntimeDirectory();
    return dir.empty() ? std::string() : dir + "/" + name_ + ".socket";
}

RunningInstance::Claim RunningInstance::ClaimOrHandOver() {
    const std::string dir = RuntimeDirectory();
    if (dir.empty()) return Claim::Unavailable;
    const std::string lockPath = dir + "/" + name_ + ".lock";
    const std::string socketPath = SocketPath();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Another copy holds the lock; it may still be starting, before it listens.
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (SendRequest(socketPath)) return Claim::HandedOver;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Claim::Unavailable;
    }
    lockFd_ = fd;
    // The lock is ours: a socket there now was left by a copy that ended without removing it.
    ::unlink(socketPath.c_str());
    sockaddr_un address;
    if (!SocketAddress(socketPath, address)) return Claim::Running;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) return Claim::Running;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0) {
        ::close(listener);
        return Claim::Running;
    }
    listenFd_ = listener;
    return Claim::Running;
}

void RunningInstance::Listen(std::function<void()> activate) {
    activate_ = std::move(activate);
    if (listenFd_ < 0 || notifier_) return;
    notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { acceptRequests(); });
}

// Each connection is one later start; what it sends is not needed beyond its arrival.
void RunningInstance::acceptRequests() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        ::close(fd);
        if (activate_) activate_();
    }
}

void BringToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

}  // namespace platform
