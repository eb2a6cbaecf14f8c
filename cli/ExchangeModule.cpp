// The calendar exchange's module: the commands that need libical (knot --export-ics, --import-ics
// and --sync-vdir) and --import-vcard beside them, each run only by its name in the command table.
#include "cli/ExchangeCommand.h"
#include "cli/Modules.h"
#include "cli/SyncCommand.h"

#include <iostream>

namespace {

using knot::CommandLine;

int ExportIcs(const CommandLine& line) {
    return knot::RunExportCommand(*line.file, line.holidays, std::cout, std::cerr);
}
int ImportIcs(const CommandLine& line) { return knot::RunImportCommand(*line.file, std::cout, std::cerr); }
int ImportVCard(const CommandLine& line) { return knot::RunVCardImportCommand(*line.file, std::cout, std::cerr); }
int SyncVdir(const CommandLine& line) { return knot::RunSyncCommand(*line.file, std::cout, std::cerr); }

constexpr knot::ModuleEntry Entries[] = {
    {"export-ics", ExportIcs},
    {"import-ics", ImportIcs},
    {"import-vcard", ImportVCard},
    {"sync-vdir", SyncVdir},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int KnotModuleRun(const char* entry, const knot::CommandLine* line) {
    return knot::RunModuleEntry(knot::ModuleTitle(knot::Module::Exchange), Entries, entry, *line, std::cerr);
}
