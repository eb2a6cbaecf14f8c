// knot --sync-vdir: one round of keeping a folder of calendar files and the events list in step (run in the exchange module).
#pragma once

#include <iosfwd>
#include <string>

namespace knot {

// Runs one round (sync::SyncRound) between the folder dir and the current events list: each
// line of the round on err, then what it did on out ("3 events written, 1 removed, 2 rows
// changed from the folder, 1 added"). Returns 0, or 1 with one message on err when the round
// was refused or cut short.
int RunSyncCommand(const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace knot
