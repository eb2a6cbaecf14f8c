// The exchange module's entry point: knot --export-ics, --import-ics and --sync-vdir, the commands
// that need libical, and --import-vcard beside them.
#include "cli/ExchangeCommand.h"
#include "cli/Modules.h"
#include "cli/SyncCommand.h"

#include <iostream>

extern "C" __attribute__((visibility("default"))) int KnotModuleCommand(const knot::CommandLine* line) {
    using namespace knot;
    if (line->command == "--export-ics") return RunExportCommand(*line->file, line->holidays, std::cout, std::cerr);
    if (line->command == "--sync-vdir") return RunSyncCommand(*line->file, std::cout, std::cerr);
    if (line->command == "--import-vcard") return RunVCardImportCommand(*line->file, std::cout, std::cerr);
    return RunImportCommand(*line->file, std::cout, std::cerr);
}
