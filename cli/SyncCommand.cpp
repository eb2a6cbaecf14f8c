// knot --sync-vdir: one round of keeping a folder of calendar files and the events list in step.
#include "cli/SyncCommand.h"

#include "cli/CommandLineBuild.h"
#include "exchange/LocalZone.h"
#include "platform/Profile.h"
#include "sync/SyncRound.h"

#include <ostream>

namespace knot {

int RunSyncCommand(const std::string& dir, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    if (!EnsureTableForCommandLine(err)) return 1;
    const sync::SyncResult result = sync::SyncRound(dir, LocalZoneName());
    for (const std::string& line : result.lines) err << "knot: " << line << "\n";
    if (!result.ok) {
        err << "knot: " << result.error << "\n";
        return 1;
    }
    out << "knot: " << sync::SyncSummary(result.counts) << "\n";
    return 0;
}

}  // namespace knot
