// The command line of knot: --list, --help, --version, or the windowed program.
#pragma once

namespace knot {

// Runs knot with its command line and returns the exit status.
int KnotMain(int argc, char** argv);

}  // namespace knot
