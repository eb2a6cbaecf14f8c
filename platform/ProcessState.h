// The program's process-wide values and how they go back to the state of a freshly started process.
#pragma once

namespace platform {

// Each module that owns process-wide values (the viewed day, the values a list build records,
// the program directory, the application's switches, ...) registers one function that puts
// them back as a new process has them, with a static ProcessStateReset object in its source.
using ProcessResetFunction = void (*)();

struct ProcessStateReset {
    explicit ProcessStateReset(ProcessResetFunction reset);
};

// Runs every registered reset, in the order they were registered. Tests use it between cases;
// the program itself never needs it.
void ResetProcessState();

}  // namespace platform
