// The window module's entry point: the window, the help window and the text window alone, knot
// --print and knot --notify, the commands that need Qt.
#include "cli/Modules.h"
#include "cli/NotifyCommand.h"
#include "cli/PrintCommand.h"
#include "ui/KnotGui.h"

#include <iostream>

extern "C" __attribute__((visibility("default"))) int KnotModuleCommand(const knot::CommandLine* line) {
    using namespace knot;
    if (line->command == "--print") return RunPrintCommand(line->day, line->all, *line->output, std::cerr);
    if (line->command == "--notify") return RunNotifyCommand(std::cerr);
    if (line->command == "--help-window") return RunHelpWindow(line->argc, line->argv);
    if (line->command == "--text-window") return RunTextWindow(line->argc, line->argv, *line->file);
    return RunWindowedProgram(line->argc, line->argv);
}
