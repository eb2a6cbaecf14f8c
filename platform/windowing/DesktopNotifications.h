// The desktop's notification service (org.freedesktop.Notifications on the session bus).
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A connection to the notification service of the session bus. Needs a QCoreApplication.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // An action offered on a notification: its key (what the service hands back) and its label.
    using Action = std::pair<std::string, std::string>;

    DesktopNotifications();
    ~DesktopNotifications() override;

    // Connects to the session bus and asks the service for its capabilities; false, with the
    // reason in error, when there is no session bus or no notification service on it.
    bool Connect(std::string& error);
    bool Connected() const { return connected_; }
    // Whether a session bus was found at all (the service may still be missing).
    static bool SessionBusAvailable(std::string& error);
    // Whether the service shows actions (its capability "actions"); known after Connect.
    bool OffersActions() const { return actions_; }
    // Shows one notification of the application appName with its icon (an icon name or a file),
    // left up for as long as the service keeps notifications. The body is plain text: where the
    // service reads markup in bodies, '&', '<' and '>' are escaped. actions are offered where the
    // service shows them ("default" is the click on the notification itself). Returns the
    // notification's id, 0 with the reason in error when the service does not take it (the
    // connection then counts as lost).
    std::uint32_t Send(const std::string& appName, const std::string& icon, const std::string& summary,
                       const std::string& body, std::string& error, const std::vector<Action>& actions = {});

    // Called with the id and the action's key when the user chooses an action of a notification.
    void OnAction(std::function<void(std::uint32_t, const std::string&)> handler) { onAction_ = std::move(handler); }
    // Called whenever the service's name comes onto the session bus.
    void OnServiceAppeared(std::function<void()> handler);

private slots:
    void actionInvoked(uint id, const QString& key);

private:
    bool connected_ = false;
    bool bodyMarkup_ = false;
    bool actions_ = false;
    bool listening_ = false;
    std::function<void(std::uint32_t, const std::string&)> onAction_;
    std::function<void()> onAppeared_;
    QObject* watcher_ = nullptr;
};

}  // namespace platform
