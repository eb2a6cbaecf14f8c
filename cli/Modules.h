// The commands that run in a module of their own, loaded only when one of them runs: the window's
// (Qt) and the calendar exchange's (libical). Both modules are built from the same code as knot
// and embedded in it, so the program stays one file.
#pragma once

#include "cli/CommandLine.h"

#include <iosfwd>

// The one entry point each module exports: runs the command of line and returns its exit status.
extern "C" int KnotModuleCommand(const knot::CommandLine* line);

namespace knot {

enum class Module { Window, Exchange };

// Loads module from the bytes embedded in the program and runs line's command in it. A module
// that cannot be loaded gives one line on err and status 1.
int RunInModule(Module module, const CommandLine& line, std::ostream& err);

}  // namespace knot
