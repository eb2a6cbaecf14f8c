// The process-wide SelectedLine value.
#include "ui/SelectedLine.h"

namespace knot {
namespace {

SelectedEventLine& Stored() {
    static SelectedEventLine line;
    return line;
}

}  // namespace

const SelectedEventLine& SelectedLine() { return Stored(); }
void SetSelectedLine(const SelectedEventLine& line) { Stored() = line; }
void ResetSelectedLine() { Stored() = SelectedEventLine{}; }

}  // namespace knot
