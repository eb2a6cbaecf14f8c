// knot --notify: the notifier of the session. It hands today's events to the desktop's
// notification service when it starts and when a new day begins, and each of the day's
// appointments a lead time before it, following the events list and KNOT.INI as they change.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/ComingList.h"

namespace knot {

// The summary of every notification knot sends.
inline constexpr const char* NotificationSummary = "Knot! Keepmind!";

// One of today's appointments: when it is due (seconds after midnight), its line as the list
// words it, and its row in the events table (0-based).
struct DueAppointment {
    int dueSecond = 0;
    std::string text;
    int code = -1;
};

// What --notify sends for a build of today: the body of the day's notification (today's lines
// as the list words them, one a line, or "Nothing To Remember Today!"), and today's
// appointments due after nowSecond (seconds after midnight; -1 for all of them), earliest first.
struct TodaysNotifications {
    std::string body;
    std::vector<DueAppointment> coming;
};
TodaysNotifications NotificationsOfToday(EventRows& rows, const BuildResult& result, int nowSecond);

// Runs --notify for the session: one notifier per user and display (a later start asks the
// running one to give the day's list again, and ends). It gives the day's list, then each
// appointment LeadTime minutes before it, the day's list again when a new day begins, and the
// appointments whose time passed while the machine slept once on waking. Without a session bus
// a line on err and status 1; without a notification service one line on err, and it waits for
// one. Runs until it is stopped.
int RunNotifyCommand(std::ostream& err);

}  // namespace knot
