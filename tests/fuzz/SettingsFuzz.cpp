// Fuzz target: arbitrary KNOT.INI bytes, sections, keys and values through the settings functions.
//
// Input: a section line, a key line and a value line, then the bytes of the file. Nothing may
// crash; a value that was written is read back as written, and a refused write leaves the file.
#include "FuzzSupport.h"
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The settings of the runs, XDG_CONFIG_HOME, with its knot folder made; ends with "/".
const std::string& ConfigHome() {
    static const std::string& directory = [] () -> const std::string& {
        const std::string& home = fuzzsupport::ScratchDirectory("settings");
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        std::filesystem::create_directories(home + "knot");
        return home;
    }();
    return directory;
}

std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Plain(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0 \t\v\f", 8)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section(NextLine(input)), key(NextLine(input)), value(NextLine(input));
    const std::string path = ConfigHome() + "knot/KNOT.INI";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(input.size()));

    platform::ReadProfileText(section, key, "default", 100000);
    platform::ReadProfileNumber(section, key, "7");
    platform::ReadProfileText(platform::KnotSection, "DaysAhead", "21");
    const std::string before = Contents(path);
    if (platform::WriteProfileText(section, key, value)) {
        // What was written is read back, unless blanks around it are trimmed away on reading.
        if (Plain(value.substr(0, 1)) && Plain(value.substr(value.empty() ? 0 : value.size() - 1)) &&
            platform::ReadProfileText(section, key, "<none>", 100000) != value) {
            std::fprintf(stderr, "written value not read back\n");
            std::abort();
        }
    } else if (Contents(path) != before) {
        std::fprintf(stderr, "a refused write changed the file\n");
        std::abort();
    }
    return 0;
}
