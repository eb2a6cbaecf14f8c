// The settings file KNOT.INI: sections of key=value lines, read at each use, written at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The program's own section of KNOT.INI.
inline constexpr std::string_view KnotSection = "KNOT";

// Full path of KNOT.INI: $XDG_CONFIG_HOME/knot/KNOT.INI, or ~/.config/knot/KNOT.INI when
// XDG_CONFIG_HOME is unset or empty. Evaluated afresh on every call.
std::string ProfilePath();

// The text of key in section, or def when the file, the section or the key is missing.
// Sections and keys match without regard to case; the value is cut to maxLength characters.
// The file is read on every call; nothing is cached.
std::string ReadProfileText(std::string_view section, std::string_view key, std::string_view def,
                            std::size_t maxLength = 255);

// The decimal integer at the start of the text read with ReadProfileText (optional blanks and
// sign, then digits); an empty or non-numeric text gives 0.
int ReadProfileNumber(std::string_view section, std::string_view key, std::string_view def);

// The leading decimal integer of a text, as ReadProfileNumber reads it.
int LeadingNumber(std::string_view text);

// Writes key=value in section. Every other line of the file is kept as it was; the section and
// the file (with its directory) are created when needed. The file is replaced atomically.
// Returns false when the file cannot be written (the old file is then unchanged).
bool WriteProfileText(std::string_view section, std::string_view key, std::string_view value);

// Deletes the whole settings file. Returns true when no file remains.
bool DeleteProfileFile();

}  // namespace platform
