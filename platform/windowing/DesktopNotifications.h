// The desktop's notification service (org.freedesktop.Notifications on the session bus).
#pragma once

#include <string>

namespace platform {

// A connection to the notification service of the session bus. Needs a QCoreApplication.
class DesktopNotifications {
public:
    // Connects to the session bus and asks the service for its capabilities; false, with the
    // reason in error, when there is no session bus or no notification service on it.
    bool Connect(std::string& error);
    // Shows one notification of the application appName with its icon (an icon name or a file),
    // left up for as long as the service keeps notifications. The body is plain text: where the
    // service reads markup in bodies, '&', '<' and '>' are escaped. False, with the reason in
    // error, when the service does not take it.
    bool Send(const std::string& appName, const std::string& icon, const std::string& summary, const std::string& body,
              std::string& error);

private:
    bool connected_ = false;
    bool bodyMarkup_ = false;
};

}  // namespace platform
