// The program's process-wide values and how they go back to the state of a freshly started process.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Each module that owns process-wide values (the viewed day, the values a list build records,
// the program directory, the application's switches, the test seams of the clock, the dialogs,
// help, sound and printing, ...) registers, with a static ProcessStateReset object in its
// source, its name, a function that puts its values back as a new process has them, and one
// that tells them as a text (every value the reset puts back), so a test can see that the reset
// left nothing behind.
using ProcessResetFunction = void (*)();
using ProcessDescribeFunction = std::string (*)();

struct ProcessStateReset {
    ProcessStateReset(const char* module, ProcessResetFunction reset, ProcessDescribeFunction describe);
};

// Runs every registered reset, in the order they were registered. Tests use it between cases;
// the program itself never needs it.
void ResetProcessState();

// Every registered module's name and the text of its values now, in the order of registration.
std::vector<std::pair<std::string, std::string>> DescribeProcessState();

}  // namespace platform
