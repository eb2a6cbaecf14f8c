// knot --notify: today's events, then each of today's coming appointments at its time, handed to
// the desktop's notification service without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/ComingList.h"

namespace knot {

// The summary of every notification knot sends.
inline constexpr const char* NotificationSummary = "Knot! Keepmind!";

// One of today's appointments still to come: when it is due (seconds after midnight) and its
// line as the list words it.
struct DueAppointment {
    int dueSecond = 0;
    std::string text;
};

// What --notify sends for a build of today: the body of the first notification (today's lines
// as the list words them, one a line, or "Nothing To Remember Today!"), and today's
// appointments due after nowSecond (seconds after midnight), earliest first.
struct TodaysNotifications {
    std::string body;
    std::vector<DueAppointment> coming;
};
TodaysNotifications NotificationsOfToday(EventRows& rows, const BuildResult& result, int nowSecond);

// Runs --notify: connects to the notification service (without one: a line on err, status 1),
// builds today's list as --list does, sends its notification, then waits for each coming
// appointment and sends its own notification when it is due; returns after the last one.
// Nothing of the end-of-run sequence runs. Returns the exit status.
int RunNotifyCommand(std::ostream& err);

}  // namespace knot
