// knot --notify: one notification of today's lines, then one for each coming appointment when due (run in the window module).
#include "cli/NotifyCommand.h"

#include "cli/CommandLineBuild.h"
#include "cli/PrintCommand.h"
#include "core/EventRecord.h"
#include "core/Wording.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/windowing/DesktopNotifications.h"
#include "storage/EventsFiles.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

namespace knot {
namespace {

constexpr const char* NothingTodayText = "Nothing To Remember Today!";
// The icon of the installed program's desktop entry.
constexpr const char* NotificationIcon = "org.fernware.knot";
// The longest single sleep while waiting: the clock is read again after it, so a clock set
// forward (or a machine woken from sleep) is noticed soon.
constexpr int LongestSleepSeconds = 30;

int SecondOfDay(const platform::LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// Sleeps until the local clock reaches dueSecond of the day that was today when the wait began;
// false when that day has passed meanwhile.
bool WaitUntil(int dueSecond, const platform::LocalTime& today) {
    for (;;) {
        const platform::LocalTime now = platform::Now();
        if (now.year != today.year || now.month != today.month || now.day != today.day) return false;
        const int remaining = dueSecond - SecondOfDay(now);
        if (remaining <= 0) return true;
        std::this_thread::sleep_for(std::chrono::seconds(std::min(remaining, LongestSleepSeconds)));
    }
}

}  // namespace

TodaysNotifications NotificationsOfToday(EventRows& rows, const BuildResult& result, int nowSecond) {
    TodaysNotifications out;
    const int count = LineCount(result.list);
    // Today's lines follow the first heading; the blank line ends them.
    for (int i = 1; i < count && i <= result.todayCount && IsEventLine(result.list[i]); ++i) {
        const ListItem& line = result.list[i];
        EventRecord record;
        const bool read = ReadLineRecord(rows, line, record);
        const std::string text = read ? ListLineText(record, line) : ListedLineText(rows, line, result.daysAhead);
        out.body += (out.body.empty() ? "" : "\n") + text;
        if (!read || !IsAppointment(record)) continue;
        const int due = static_cast<int>(AppointmentHour(record)) * 3600 + static_cast<int>(AppointmentMinute(record)) * 60;
        if (due > nowSecond) out.coming.push_back({due, text});
    }
    if (out.body.empty()) out.body = NothingTodayText;
    std::stable_sort(out.coming.begin(), out.coming.end(),
                     [](const DueAppointment& a, const DueAppointment& b) { return a.dueSecond < b.dueSecond; });
    return out;
}

int RunNotifyCommand(std::ostream& err) {
    // The session bus needs an application object; no window is opened.
    ShowQtErrorsOnly();
    static int argc = 1;
    static char program[] = "knot";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);

    platform::DesktopNotifications notifications;
    std::string error;
    if (!notifications.Connect(error)) {
        err << "knot: " << error << "\n";
        return 1;
    }
    platform::ReadProfileOnce();
    int status = 0;
    TableEventRows rows;
    const BuildResult result = BuildForCommandLine(std::nullopt, rows, err, status);
    const platform::LocalTime today = platform::Now();
    // The lines are worded from the rows the build read.
    const TodaysNotifications todays = NotificationsOfToday(rows, result, SecondOfDay(today));
    if (!notifications.Send("knot", NotificationIcon, NotificationSummary, todays.body, error)) {
        err << "knot: " << error << "\n";
        return 1;
    }
    for (const DueAppointment& appointment : todays.coming) {
        if (!WaitUntil(appointment.dueSecond, today)) break;
        if (!notifications.Send("knot", NotificationIcon, NotificationSummary, appointment.text, error)) {
            err << "knot: " << error << "\n";
            return 1;
        }
    }
    return status;
}

}  // namespace knot
