// The process-wide SelectedLine value.
#include "ui/SelectedLine.h"
#include "platform/ProcessState.h"

namespace knot {
namespace {

// Keeps the picked line in one function-local static, made on first use, which the getter, the
// setter and the registered reset all reach through Stored().
SelectedEventLine& Stored() {
    static SelectedEventLine line;
    return line;
}

const platform::ProcessStateReset selectedLineReset(
    "selected line", [] { Stored() = SelectedEventLine{}; },
    [] {
        const SelectedEventLine& l = Stored();
        return "code " + std::to_string(l.code) + " on " + std::to_string(l.month) + "/" + std::to_string(l.day) + "/" +
               std::to_string(l.year) + (l.fromHoliday ? " holiday" : "");
    });

}  // namespace

// The reference follows later SetSelectedLine calls; copy the value to keep it.
const SelectedEventLine& SelectedLine() { return Stored(); }
void SetSelectedLine(const SelectedEventLine& line) { Stored() = line; }

}  // namespace knot
