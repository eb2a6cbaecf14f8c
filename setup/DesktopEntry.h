// Freedesktop desktop entries as setup writes them: the Exec line's quoting and the file's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The key that marks an entry (and its value, the item's title) as one setup made; setup
// deletes or replaces no entry without it.
inline constexpr std::string_view SetupMarkKey = "X-Fernware-Setup-Item";

// One argument of an Exec line as the desktop entry rules quote it: as it is when it holds
// no reserved character, otherwise in double quotes with '"', '`', '$' and '\' escaped by a
// backslash. Field codes are not expanded, so '%' is always doubled.
std::string QuoteExecArgument(std::string_view arg);

// The Exec value of a program and its arguments (before the value's own escaping).
std::string ExecLine(const std::vector<std::string>& argv);

// A value of type string as the file holds it: '\' as "\\", a leading blank as "\s".
// Newlines and other control characters cannot be stored; they are dropped.
std::string EscapeValue(std::string_view value);
// The inverse of EscapeValue for the escapes \s \n \t \r \\.
std::string UnescapeValue(std::string_view stored);

struct DesktopEntry {
    std::string type = "Application";   // or "Directory"
    std::string name;
    std::vector<std::string> exec;       // program and arguments; empty for a directory
    std::string icon;                    // a file path or an icon name; empty for none
    std::string categories;              // "A;B;" or empty
    std::string startupWMClass;          // the window class of the program's windows, or empty
    std::string comment;
};

// The text of the entry, with the mark key holding its name.
std::string FormatDesktopEntry(const DesktopEntry& entry);

// The value of a key of the [Desktop Entry] group of a file's text, unescaped; nullopt when the
// key is missing.
std::optional<std::string> ReadEntryKey(std::string_view text, std::string_view key);

}  // namespace setup
