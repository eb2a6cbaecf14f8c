// The command line of knot (interim: only the windowed program).
#include "ui/KnotMain.h"
#include "ui/KnotGui.h"

namespace knot {

int KnotMain(int argc, char** argv) { return RunWindowedProgram(argc, argv); }

}  // namespace knot
