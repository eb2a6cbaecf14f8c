// The commands that run in a module of their own, loaded only when one of them runs: the window's
// (Qt) and the calendar exchange's (libical). The layers below them (platform, core, storage)
// live once, in the program, which exports them to the module it loads.
#pragma once

#include "cli/CommandLine.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

// The one entry point each module exports: runs the command the program's command table names
// entry and returns its exit status.
extern "C" int KnotModuleRun(const char* entry, const knot::CommandLine* line);

namespace knot {

// Where a command runs: in the program itself or in one of the two modules.
enum class Module { Program, Window, Exchange };

// A command a module runs: the name the command table gives it and what runs it.
struct ModuleEntry {
    std::string_view name;
    int (*run)(const CommandLine& line);
};

// Runs the entry named entry of module's entries. A name the module does not have is refused:
// one line on err and status 2.
int RunModuleEntry(std::string_view module, std::span<const ModuleEntry> entries, std::string_view entry,
                   const CommandLine& line, std::ostream& err);

// The module's file name ("knot-window.so") and the name it goes by in messages ("window").
const char* ModuleFileName(Module module);
const char* ModuleTitle(Module module);

// Opens module (knot: the module file; KNOT.EXE: the copy it carries); null with the reason
// in error.
void* OpenModule(Module module, std::string& error);

// Loads module and runs its entry for line. A module that cannot be loaded gives one line on
// err and status 1.
int RunInModule(Module module, std::string_view entry, const CommandLine& line, std::ostream& err);

}  // namespace knot
