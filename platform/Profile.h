// The settings file KNOT.INI: sections of key=value lines, looked up at each use, written at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's own section of KNOT.INI.
inline constexpr std::string_view KnotSection = "KNOT";

// Full path of KNOT.INI: $XDG_CONFIG_HOME/knot/KNOT.INI, or ~/.config/knot/KNOT.INI when
// XDG_CONFIG_HOME is unset or empty. Evaluated afresh on every call.
std::string ProfilePath();

// The text of key in section, or def when the file, the section or the key is missing.
// Sections and keys match without regard to case; the value is cut to maxLength characters.
// Every call looks at the file (a stat); its contents are read again whenever it is not the
// version last read (size, times, inode), so a change by any program is seen at the next call.
// Only a regular file of at most 1 MB is read; anything else counts as no file.
std::string ReadProfileText(std::string_view section, std::string_view key, std::string_view def,
                            std::size_t maxLength = 255);

// From now on in this process the settings file is looked at once: the next read reads it and
// every later read takes the values of that reading, without a look at the file, until this
// process writes it (the read after a write reads it again). For a command-line run, whose
// settings are those of its start; the window, which runs for days, does not call it.
void ReadProfileOnce();

// The decimal integer at the start of the text read with ReadProfileText (optional blanks and
// sign, then digits); an empty or non-numeric text gives 0.
int ReadProfileNumber(std::string_view section, std::string_view key, std::string_view def);

// The leading decimal integer of a text, as ReadProfileNumber reads it.
int LeadingNumber(std::string_view text);

// Writes key=value in section. Every other line of the file is kept as it was; the section and
// the file (with its directory) are created when needed. The file is replaced atomically, under
// a lock file beside it ("KNOT.INI.lock", there only while a write runs), and read afresh under
// that lock, so concurrent writers each keep the others' keys. A symbolic link in place of the
// file stays; the file it names is written. Returns false when the file cannot be written (the
// old file is then unchanged): among others when it is not a regular file, is larger than
// 1 MB, was made read-only, or the lock is not had within two seconds.
bool WriteProfileText(std::string_view section, std::string_view key, std::string_view value);

// Several keys written as WriteProfileText writes one, in one replacement of the file: all of
// them, or (false) none.
struct ProfileEntry {
    std::string_view section, key, value;
};
bool WriteProfileTexts(const std::vector<ProfileEntry>& entries);

// Deletes the whole settings file. Returns true when no file remains.
bool DeleteProfileFile();

}  // namespace platform
