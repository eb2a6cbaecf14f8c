// The process-wide SelectedLine value.
#include "ui/SelectedLine.h"
#include "platform/ProcessState.h"

namespace knot {
namespace {

SelectedEventLine& Stored() {
    static SelectedEventLine line;
    return line;
}

const platform::ProcessStateReset selectedLineReset([] { Stored() = SelectedEventLine{}; });

}  // namespace

const SelectedEventLine& SelectedLine() { return Stored(); }
void SetSelectedLine(const SelectedEventLine& line) { Stored() = line; }

}  // namespace knot
