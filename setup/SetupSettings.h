// The one KNOT.INI key that setup reads and writes: where the program was installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

// One key of the settings file, read and written through its constant only.
struct SetupSetting {
    std::string_view section;
    std::string_view key;
    std::string_view def;   // the default when the key (or the file) is missing
    std::size_t length;     // at most this many characters are read

    std::string Text() const;
    // Writes the value at once; false when the file could not be written.
    bool Write(std::string_view value) const;
};

// The installation directory, written at the end of a successful installation and read by
// uninstall.
inline constexpr SetupSetting RemoveFrom{"REMOVE", "RemoveFrom", "", 238};

}  // namespace setup
