// The icon of the program setup installs, for its menu and autostart entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// The PNG bytes of the icon of the program at path (knot's own icon for KNOT.EXE, whatever the
// case of its name, or knot); nullopt for any other program.
std::optional<std::string> ProgramIconPng(std::string_view path);

// The window class (WM_CLASS) the windows of that program carry, or an empty text when unknown.
std::string ProgramWindowClass(std::string_view path);

}  // namespace setup
