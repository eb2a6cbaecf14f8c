// The command line of knot: --list, --help, --version, or the windowed program.
#include "ui/KnotMain.h"

#include "core/Dates.h"
#include "ui/KnotGui.h"
#include "ui/ListCommand.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace knot {
namespace {

constexpr std::string_view HelpText =
    "Usage: knot [ONCE]\n"
    "       knot --list [--day MM-DD]\n"
    "       knot --help | --version\n"
    "\n"
    "Without options, knot opens its window with today's and the coming events.\n"
    "ONCE (any letter case) ends at once when knot already ran today.\n"
    "\n"
    "Options:\n"
    "  --list         print the list of today's and the coming events and exit\n"
    "  --day MM-DD    with --list: list that day of this year instead of today\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// MM-DD of a day of the current year; nullopt for anything else.
std::optional<MonthDay> ParseDay(std::string_view text) {
    if (text.size() != 5 || text[2] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    const int day = (text[3] - '0') * 10 + (text[4] - '0');
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(month, CurrentYear())) return std::nullopt;
    return MonthDay{month, day};
}

int UsageError(const std::string& message) {
    std::cerr << "knot: " << message << " (try 'knot --help')\n";
    return 2;
}

}  // namespace

int KnotMain(int argc, char** argv) {
    bool list = false;
    std::optional<MonthDay> day;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << HelpText;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "knot " << KNOT_VERSION << "\n";
            return 0;
        }
        if (arg == "--list") {
            list = true;
        } else if (arg == "--day" || arg.starts_with("--day=")) {
            std::string_view value;
            if (arg == "--day") {
                if (i + 1 >= argc) return UsageError("--day needs a date MM-DD");
                value = argv[++i];
            } else {
                value = arg.substr(6);
            }
            day = ParseDay(value);
            if (!day) return UsageError("--day: no such day this year: '" + std::string(value) + "'");
        } else if (arg.starts_with("-")) {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (day && !list) return UsageError("--day works with --list");
    if (list) return RunListCommand(day, std::cout, std::cerr);

    // An explicit Qt platform (offscreen, for instance) needs no display.
    if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") && !EnvironmentSet("QT_QPA_PLATFORM")) {
        std::cerr << "knot: no display found; 'knot --list' prints today's and the coming events here\n";
        return 2;
    }
    return RunWindowedProgram(argc, argv);
}

}  // namespace knot
