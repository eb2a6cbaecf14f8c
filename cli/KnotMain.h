// The command line of knot: its options read and the command they name run.
#pragma once

namespace knot {

// Runs knot with its command line and returns the exit status.
int KnotMain(int argc, char** argv);

}  // namespace knot
