// The entries of a module run by name, shared by the program and its modules.
#include "cli/Modules.h"

#include <ostream>

namespace knot {

// The match is exact and case-sensitive, and the first one wins; its status is passed on
// unchanged.
int RunModuleEntry(std::string_view module, std::span<const ModuleEntry> entries, std::string_view entry,
                   const CommandLine& line, std::ostream& err) {
    for (const ModuleEntry& known : entries) {
        if (known.name == entry) return known.run(line);
    }
    err << "knot: the " << module << " module does not run '" << entry << "'\n";
    // Status 2 keeps an unknown name apart from the 1 that RunInModule gives when loading fails.
    return 2;
}

const char* ModuleFileName(Module module) {
    switch (module) {
    case Module::Window: return "knot-window.so";
    case Module::Exchange: return "knot-exchange.so";
    case Module::Program: break;
    }
    // Program has no file; the result is empty, not null, because OpenModule makes a std::string
    // of it.
    return "";
}

const char* ModuleTitle(Module module) {
    switch (module) {
    case Module::Window: return "window";
    case Module::Exchange: return "calendar exchange";
    case Module::Program: break;
    }
    // Reached for Program, whose case only breaks.
    return "program";
}

}  // namespace knot
