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
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// A hand-over is this line, then the request's line when there is one.
constexpr std::string_view Activate = "activate\n";
// The most a hand-over sends, and how long the running copy waits for what a start sends after
// connecting.
constexpr std::size_t LongestHandOver = 4096;
constexpr int HandOverMilliseconds = 1000;

// An address for path; false when the path is too long for one.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects to the running copy and sends it the hand-over; false when nobody answers.
bool SendRequest(const std::string& path, const std::string& message) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
    ::close(fd);
    return sent;
}

// What a start sent on fd (non-blocking), to its end, the longest hand-over or a second's wait.
// The request is its second line; a connection that sent no "activate" line (or too much) is
// taken as a plain hand-over.
std::string ReadRequest(int fd) {
    std::string text;
    char buffer[512];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(HandOverMilliseconds);
    while (text.size() <= LongestHandOver) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()));
    }
    if (text.size() > LongestHandOver || !text.starts_with(Activate)) return {};
    const std::size_t end = text.find('\n', Activate.size());
    return end == std::string::npos ? std::string() : text.substr(Activate.size(), end - Activate.size());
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

RunningInstance::Claim RunningInstance::ClaimOrHandOver(const std::string& request) {
    const std::string dir = RuntimeDirectory();
    if (dir.empty()) return Claim::Unavailable;
    const std::string lockPath = dir + "/" + name_ + ".lock";
    const std::string socketPath = SocketPath();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Another copy holds the lock; it may still be starting, before it listens.
        std::string message(Activate);
        if (!request.empty() && request.find('\n') == std::string::npos) message += request + "\n";
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (SendRequest(socketPath, message)) return Claim::HandedOver;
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

void RunningInstance::Listen(std::function<void(const std::string&)> activate) {
    activate_ = std::move(activate);
    if (listenFd_ < 0 || notifier_) return;
    notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { acceptRequests(); });
}

// Each connection is one later start, with the request it sent.
void RunningInstance::acceptRequests() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        const std::string request = ReadRequest(fd);
        ::close(fd);
        if (activate_) activate_(request);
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
