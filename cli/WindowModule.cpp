// The window module's entry point: the window, the help window alone and knot --print, the
// commands that need Qt.
#include "cli/Modules.h"
#include "cli/PrintCommand.h"
#include "ui/KnotGui.h"

#include <iostream>

extern "C" __attribute__((visibility("default"))) int KnotModuleCommand(const knot::CommandLine* line) {
    using namespace knot;
    if (line->command == "--print") return RunPrintCommand(line->day, line->all, *line->output, std::cerr);
    if (line->command == "--help-window") return RunHelpWindow(line->argc, line->argv);
    return RunWindowedProgram(line->argc, line->argv);
}
