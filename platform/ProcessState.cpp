// The registry of resets of process-wide values.
#include "platform/ProcessState.h"

#include <vector>

namespace platform {
namespace {

std::vector<ProcessResetFunction>& Resets() {
    static std::vector<ProcessResetFunction> resets;
    return resets;
}

}  // namespace

ProcessStateReset::ProcessStateReset(ProcessResetFunction reset) { Resets().push_back(reset); }

void ResetProcessState() {
    for (ProcessResetFunction reset : Resets()) reset();
}

}  // namespace platform
