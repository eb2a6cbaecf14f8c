// The windowed program (interim until the application object exists).
#include "ui/KnotGui.h"

#include <cstdio>

namespace knot {

int RunWindowedProgram(int, char**) {
    std::fputs("knot: the window is not available in this build\n", stderr);
    return 2;
}

}  // namespace knot
