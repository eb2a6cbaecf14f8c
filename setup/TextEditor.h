// The desktop's text editor: the command that opens a text file in it, for the "Read Me" item.
#pragma once

#include <string>
#include <vector>

namespace setup {

// The argument vector that opens `file` in the user's default application for text/plain, as
// the freedesktop MIME-applications rules name it: the first installed desktop entry listed for
// text/plain under [Default Applications] in mimeapps.list (the desktop-specific ones first) of
// $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications and
// $XDG_DATA_DIRS/applications, with its Exec line's field codes filled in. Without one, xdg-open
// opens the file.
std::vector<std::string> TextEditorCommand(const std::string& file);

// The arguments of an Exec line (after the value's own escapes are undone), with the file in
// place of the field codes %f %F %u %U, "%" for "%%", and the other field codes dropped.
// Empty when the line is malformed (an unclosed quote).
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& file);

}  // namespace setup
