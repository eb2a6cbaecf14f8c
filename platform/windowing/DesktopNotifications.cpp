// Notifications through org.freedesktop.Notifications: GetCapabilities once, then Notify.
#include "platform/windowing/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace platform {
namespace {

// Sends desktop notifications as blocking method calls on the session bus. Connect has to succeed
// before Send will do anything: it asks for the service's capabilities, and the answer shows both
// that a service replies and whether it reads markup in bodies. Send then turns its arguments into
// one Notify call and waits for the reply. Both return false with a reason in error on failure,
// and leave error untouched on success.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// How long a call may take before the service counts as not answering.
constexpr int CallTimeoutMilliseconds = 10000;

// An error may come with a name but no message, so the name stands in to keep the reason from
// ending blank.
std::string ErrorText(const QDBusError& error) {
    return error.message().isEmpty() ? error.name().toStdString() : error.message().toStdString();
}

}  // namespace

bool DesktopNotifications::Connect(std::string& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "no session bus: " + ErrorText(bus.lastError());
        return false;
    }
    // The service may be started by the bus on the first call, so its name need not be owned yet.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> reply = bus.call(call, QDBus::Block, CallTimeoutMilliseconds);
    if (!reply.isValid()) {
        error = "no notification service on the session bus: " + ErrorText(reply.error());
        return false;
    }
    bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
    connected_ = true;
    return true;
}

bool DesktopNotifications::Send(const std::string& appName, const std::string& icon, const std::string& summary,
                                const std::string& body, std::string& error) {
    if (!connected_) {
        error = "not connected to the notification service";
        return false;
    }
    QString text = QString::fromStdString(body);
    // A service that reads markup would take a '<' in plain text for the start of a tag. One that
    // does not would show the escapes literally, so there the text goes out unchanged.
    if (bodyMarkup_) text = text.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.fernware.knot"));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The order and types are those of the Notify signature, hence the explicit quint32 and
    // qint32. The 0 replaces no earlier notification, the empty list offers no actions, and -1
    // leaves the expiry to the service.
    call << QString::fromStdString(appName) << quint32(0) << QString::fromStdString(icon) << QString::fromStdString(summary)
         << text << QStringList() << hints << qint32(-1);
    const QDBusReply<quint32> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMilliseconds);
    if (!reply.isValid()) {
        error = "the notification service did not take the notification: " + ErrorText(reply.error());
        return false;
    }
    return true;
}

}  // namespace platform
