// A command run in its module: the module opened and its one entry point called.
#include "cli/Modules.h"

#include <ostream>

#include <dlfcn.h>

namespace knot {

int RunInModule(Module module, std::string_view entry, const CommandLine& line, std::ostream& err) {
    std::string error;
    void* handle = OpenModule(module, error);
    using Run = int (*)(const char*, const CommandLine*);
    Run run = nullptr;
    if (handle != nullptr) {
        run = reinterpret_cast<Run>(::dlsym(handle, "KnotModuleRun"));
        if (run == nullptr) error = ::dlerror();
    }
    if (run == nullptr) {
        err << "knot: cannot load its " << ModuleTitle(module) << " module: " << error << "\n";
        return 1;
    }
    const std::string name(entry);
    return run(name.c_str(), &line);
}

}  // namespace knot
