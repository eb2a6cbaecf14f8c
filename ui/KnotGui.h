// The windowed program: start-up of the application object and its message loop.
#pragma once

namespace knot {

// Runs the windowed program (display already checked) and returns the exit status.
int RunWindowedProgram(int argc, char** argv);

}  // namespace knot
