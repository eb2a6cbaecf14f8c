// The modules as files of their own, found from the program's own place: in knot's library
// directory when the program is installed (bin/../lib/<multiarch>/knot/), beside the program in
// the build tree.
#include "cli/Modules.h"
#include "platform/Files.h"

#include <dlfcn.h>
#include <unistd.h>

namespace knot {

void* OpenModule(Module module, std::string& error) {
    const std::string directory = platform::ExecutableDirectory();
    const std::string name = ModuleFileName(module);
    const std::string installed = directory + KNOT_MODULE_DIR_FROM_PROGRAM + name;
    const std::string beside = directory + name;
    const std::string& path = ::access(installed.c_str(), F_OK) == 0 ? installed : beside;
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) error = ::dlerror();
    return handle;
}

}  // namespace knot
