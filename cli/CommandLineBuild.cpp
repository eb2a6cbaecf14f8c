// The part every command-line run shares: the current events table made sure of, and the list built.
#include "cli/CommandLineBuild.h"

#include "platform/Profile.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"

#include <ostream>

namespace knot {
namespace {

// Prepares a command-line run and reports its problems as text on err. The table is made sure of
// first, then the viewed day is set, and the list is built into the caller's rows. Settings that
// could not be written may come to light in the first or the last step, but a build reports them
// once.
constexpr int NewEventsFileMessage = 57346;

}  // namespace

static void SayUnwrittenSettings(std::ostream& err) {
    err << "knot: " << platform::ProfilePath() << " could not be written; this run's settings are not kept\n";
}

bool EnsureTableForCommandLine(std::ostream& err) {
    const EventsFileState state = EnsureEventsFile();
    const std::string& notice = EventsFileNotice();
    if (EventsFileSettingNotWritten()) SayUnwrittenSettings(err);
    switch (state) {
    case EventsFileState::Existed: return true;
    case EventsFileState::Created:
        err << res::LoadString(NewEventsFileMessage) << "\n";
        if (!notice.empty()) err << "knot: " << notice << "\n";
        return true;
    // Leaves the switch for the line below it that names the table; the three states after this
    // one return with their notice alone.
    case EventsFileState::NotCreated:
        if (!notice.empty()) err << "knot: " << notice << "\n";
        break;
    case EventsFileState::Refused:
    case EventsFileState::Damaged:
    case EventsFileState::NoProgramDirectory: err << "knot: " << notice << "\n"; return false;
    }
    err << "knot: cannot create " << EventsListPath(EventsList::Current) << ".DBF\n";
    return false;
}

BuildResult BuildForCommandLine(std::optional<MonthDay> day, EventRows& rows, std::ostream& err, int& status) {
    status = 0;
    // A failure here sets status but does not stop the build, so the caller gets a result along
    // with status 1.
    if (!EnsureTableForCommandLine(err)) status = 1;

    SetViewedDayToToday();
    // A given day replaces today, so this comes after the line above and before the build.
    if (day) SetViewedDay(day->month, day->day);

    // Nothing offers missed appointments in a listing: do not collect them.
    SetMissedOffered(true);
    BuildResult result = BuildComingList(rows);
    if (result.settingsNotWritten && !EventsFileSettingNotWritten()) SayUnwrittenSettings(err);  // said once
    return result;
}

}  // namespace knot
