// Notifications through org.freedesktop.Notifications: GetCapabilities once, then Notify; the
// actions chosen come back as the service's ActionInvoked signal.
#include "platform/windowing/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace platform {
namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// How long a call may take before the service counts as not answering.
constexpr int CallTimeoutMilliseconds = 10000;

// Falls back to the error's name when it has no message, so a failure without message text still
// gives the caller something to read.
std::string ErrorText(const QDBusError& error) {
    return error.message().isEmpty() ? error.name().toStdString() : error.message().toStdString();
}

}  // namespace

DesktopNotifications::DesktopNotifications() = default;
DesktopNotifications::~DesktopNotifications() = default;

// Writes error only on failure; on success the caller's string is left as it was.
bool DesktopNotifications::SessionBusAvailable(std::string& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) return true;
    error = "no session bus: " + ErrorText(bus.lastError());
    return false;
}

bool DesktopNotifications::Connect(std::string& error) {
    // Cleared first, so either early return below leaves the object unconnected, even if an
    // earlier call had succeeded.
    connected_ = false;
    if (!SessionBusAvailable(error)) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The service may be started by the bus on the first call, so its name need not be owned yet.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    // Blocks the calling thread until the service answers or the timeout runs out.
    const QDBusReply<QStringList> reply = bus.call(call, QDBus::Block, CallTimeoutMilliseconds);
    if (!reply.isValid()) {
        error = "no notification service on the session bus: " + ErrorText(reply.error());
        return false;
    }
    // Both flags are read afresh on every successful call, since a reconnect may reach a different
    // service with other capabilities.
    bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
    actions_ = reply.value().contains(QStringLiteral("actions"));
    // listening_ outlives a lost connection: Send clears connected_ but not this flag. Without the
    // guard, each reconnect would subscribe again and one click could reach the slot more than
    // once. A failed subscription leaves it false, so the next Connect tries again.
    if (!listening_) {
        listening_ = bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                                 SLOT(actionInvoked(uint, QString)));
    }
    connected_ = true;
    return true;
}

// A later call only swaps the handler. The one watcher looks up onAppeared_ when the signal
// arrives, so it runs the newest handler, and an empty one switches the callback off.
void DesktopNotifications::OnServiceAppeared(std::function<void()> handler) {
    onAppeared_ = std::move(handler);
    if (watcher_) return;
    auto* watcher = new QDBusServiceWatcher(Service, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (onAppeared_) onAppeared_();
    });
    watcher_ = watcher;
}

// The id is passed on without comparing it with those Send returned, so the handler has to match
// it itself.
void DesktopNotifications::actionInvoked(uint id, const QString& key) {
    if (onAction_) onAction_(id, key.toStdString());
}

std::uint32_t DesktopNotifications::Send(const std::string& appName, const std::string& icon, const std::string& summary,
                                         const std::string& body, std::string& error,
                                         const std::vector<Action>& actions) {
    // Send never reconnects by itself; the caller must run Connect again first.
    if (!connected_) {
        error = "not connected to the notification service";
        return 0;
    }
    QString text = QString::fromStdString(body);
    if (bodyMarkup_) text = text.toHtmlEscaped();
    QStringList actionList;
    if (actions_) {
        // The service expects one flat list of alternating keys and labels: the pair ("default",
        // "Open") adds two entries, in that order.
        for (const Action& action : actions)
            actionList << QString::fromStdString(action.first) << QString::fromStdString(action.second);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.fernware.knot"));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The order and exact integer types form the D-Bus signature of Notify, hence the casts. The 0
    // means no earlier notification is replaced, and -1 leaves the display time to the service.
    call << QString::fromStdString(appName) << quint32(0) << QString::fromStdString(icon) << QString::fromStdString(summary)
         << text << actionList << hints << qint32(-1);
    const QDBusReply<quint32> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMilliseconds);
    if (!reply.isValid()) {
        error = "the notification service did not take the notification: " + ErrorText(reply.error());
        // Later calls now fail at once instead of blocking on the bus again, until Connect
        // succeeds.
        connected_ = false;
        return 0;
    }
    // A service may answer 0 for a notification it took; it is never an id of a shown one.
    return reply.value() == 0 ? 1u : reply.value();
}

}  // namespace platform
