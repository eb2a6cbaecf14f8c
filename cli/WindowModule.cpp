// The window's module: the window, the help window and the text window alone, knot --print and
// knot --notify, the commands that need Qt, each run only by its name in the command table.
#include "cli/Modules.h"
#include "cli/NotifyCommand.h"
#include "cli/PrintCommand.h"
#include "ui/KnotGui.h"

#include <iostream>

namespace {

using knot::CommandLine;

int Window(const CommandLine& line) { return knot::RunWindowedProgram(line.argc, line.argv, line.showRow); }
int HelpWindow(const CommandLine& line) { return knot::RunHelpWindow(line.argc, line.argv); }
int TextWindow(const CommandLine& line) { return knot::RunTextWindow(line.argc, line.argv, *line.file); }
int Print(const CommandLine& line) { return knot::RunPrintCommand(line.day, line.all, *line.output, std::cerr); }
int Notify(const CommandLine&) { return knot::RunNotifyCommand(std::cerr); }

constexpr knot::ModuleEntry Entries[] = {
    {"window", Window},
    {"help-window", HelpWindow},
    {"text-window", TextWindow},
    {"print", Print},
    {"notify", Notify},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int KnotModuleRun(const char* entry, const knot::CommandLine* line) {
    return knot::RunModuleEntry(knot::ModuleTitle(knot::Module::Window), Entries, entry, *line, std::cerr);
}
