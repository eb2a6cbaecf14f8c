// The part every command-line run shares: the current events table made sure of, and the list built.
#include "cli/CommandLineBuild.h"

#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"

#include <ostream>

namespace knot {
namespace {

constexpr int NewEventsFileMessage = 57346;

}  // namespace

bool EnsureTableForCommandLine(std::ostream& err) {
    switch (EnsureEventsFile()) {
    case EventsFileState::Existed: return true;
    case EventsFileState::Created: err << res::LoadString(NewEventsFileMessage) << "\n"; return true;
    case EventsFileState::NotCreated: break;
    }
    err << "knot: cannot create " << EventsListPath(EventsList::Current) << ".DBF\n";
    return false;
}

BuildResult BuildForCommandLine(std::optional<MonthDay> day, EventRows& rows, std::ostream& err, int& status) {
    status = 0;
    if (!EnsureTableForCommandLine(err)) status = 1;

    SetViewedDayToToday();
    if (day) SetViewedDay(day->month, day->day);

    // Nothing offers missed appointments in a listing: do not collect them.
    SetMissedOffered(true);
    return BuildComingList(rows);
}

}  // namespace knot
