// The registry of resets of process-wide values.
#include "platform/ProcessState.h"

namespace platform {
namespace {

// Gathers each module's reset and describe functions as its registering object is constructed, and
// later calls them in that order.
struct Registered {
    const char* module;
    ProcessResetFunction reset;
    ProcessDescribeFunction describe;
};

std::vector<Registered>& Registry() {
    // Made on first use, so static objects in other sources can register whatever the order of
    // initialization.
    static std::vector<Registered> registry;
    return registry;
}

}  // namespace

ProcessStateReset::ProcessStateReset(const char* module, ProcessResetFunction reset, ProcessDescribeFunction describe) {
    // Keeps the name's pointer, not a copy, so the text must stay valid, as a literal does.
    Registry().push_back({module, reset, describe});
}

void ResetProcessState() {
    for (const Registered& r : Registry()) r.reset();
}

std::vector<std::pair<std::string, std::string>> DescribeProcessState() {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(Registry().size());
    for (const Registered& r : Registry()) out.emplace_back(r.module, r.describe());
    return out;
}

}  // namespace platform
