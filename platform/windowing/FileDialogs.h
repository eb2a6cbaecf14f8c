// Asking the user for a file to open, with a test answerer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

// Shows the desktop's open-file dialog over owner and returns the chosen path, or nullopt when
// the user cancels. filter is a Qt name filter such as "Knot lists (*.dbf)".
std::optional<std::string> AskOpenFileName(QWidget* owner, std::string_view caption,
                                           std::string_view directory, std::string_view filter);

// Test hook: when set, no dialog is shown; the answerer gets the caption and returns the path.
using OpenFileAnswerer = std::function<std::optional<std::string>(const std::string& caption)>;
void SetOpenFileAnswerer(OpenFileAnswerer answerer);

}  // namespace platform
