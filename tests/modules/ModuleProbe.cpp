// A program linked as knot is (its layers whole and exported) that runs one entry of one module
// by name, as knot's command table would: knot_module_probe window|exchange ENTRY [FILE [TABLES]].
// With TABLES, the program sets its tables' directory before the module runs, which the module
// must see. Exits with the entry's status.
#include "cli/CommandLine.h"
#include "cli/Modules.h"
#include "storage/EventsFiles.h"

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace knot;
    if (argc < 3) {
        std::cerr << "usage: knot_module_probe window|exchange ENTRY [FILE [TABLES]]\n";
        return 64;
    }
    const Module module = std::string_view(argv[1]) == "window" ? Module::Window : Module::Exchange;
    CommandLine line;
    line.argc = 1;
    line.argv = argv;
    if (argc > 3) line.file = argv[3];
    if (argc > 4) SetProgramDirectory(argv[4]);
    return RunInModule(module, argv[2], line, std::cerr);
}
