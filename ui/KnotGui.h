// The windowed program: start-up of the application object and its message loop.
#pragma once

#include <optional>
#include <string>

namespace knot {

// Runs the windowed program (display already checked) and returns the exit status. showRow (from
// 1) names a row of the events list whose line the window selects, or the running window when
// one is brought to the front.
int RunWindowedProgram(int argc, char** argv, std::optional<int> showRow = std::nullopt);

// Opens the help window alone on the contents of the program's help file and returns when it
// is closed (display already checked).
int RunHelpWindow(int argc, char** argv);

// Opens a text file (the Read Me entry's README.DOC) in a window of its own and returns when it
// is closed (display already checked).
int RunTextWindow(int argc, char** argv, const std::string& file);

}  // namespace knot
