// The command line of knot: --list, --print, --help, --version, or the windowed program.
#include "ui/KnotMain.h"

#include "core/Dates.h"
#include "ui/ExchangeCommand.h"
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
    "       knot --export-ics FILE|- [--holidays]\n"
    "       knot --import-ics FILE\n"
    "       knot --print [--day MM-DD] [--all] --output FILE.pdf\n"
    "       knot --help-window\n"
    "       knot --help | --version\n"
    "\n"
    "Without options, knot opens its window with today's and the coming events.\n"
    "ONCE (any letter case) ends at once when knot already ran today.\n"
    "\n"
    "Options:\n"
    "  --list         print the list of today's and the coming events and exit\n"
    "  --day MM-DD    with --list or --print: that day of this year instead of today\n"
    "  --export-ics FILE  write the events as an iCalendar file (- for standard output)\n"
    "  --holidays     with --export-ics: the holidays too\n"
    "  --import-ics FILE  add the events of an iCalendar file to the events list\n"
    "  --print        print the list into a PDF file, as Print Today's List does, and exit\n"
    "  --all          with --print: the whole list, not only today's part\n"
    "                 (without it the TodayOnly setting decides)\n"
    "  --output FILE  with --print: the PDF file to write\n"
    "  --help-window  open the help window of knot alone\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

// Whether a Qt platform name (options after ':' removed) stands for a window system that needs
// its display.
bool NeedsDisplay(std::string_view platform) {
    platform = platform.substr(0, platform.find(':'));
    return platform == "xcb" || platform.starts_with("wayland");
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
    bool print = false;
    bool all = false;
    std::optional<std::string> output;
    bool helpWindow = false;
    std::optional<MonthDay> day;
    std::optional<std::string> exportPath, importPath;
    bool holidays = false;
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
        } else if (arg == "--print") {
            print = true;
        } else if (arg == "--all") {
            all = true;
        } else if (arg == "--output" || arg.starts_with("--output=")) {
            if (arg == "--output") {
                if (i + 1 >= argc) return UsageError("--output needs a file name");
                output = argv[++i];
            } else {
                output = std::string(arg.substr(9));
            }
            if (output->empty()) return UsageError("--output needs a file name");
        } else if (arg == "--help-window") {
            helpWindow = true;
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
        } else if (arg == "--export-ics" || arg == "--import-ics") {
            if (i + 1 >= argc || *argv[i + 1] == '\0') return UsageError(std::string(arg) + " needs a file name");
            (arg == "--export-ics" ? exportPath : importPath) = argv[++i];
        } else if (arg == "--holidays") {
            holidays = true;
        } else if (arg.starts_with("-")) {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (day && !list && !print) return UsageError("--day works with --list or --print");
    if (holidays && !exportPath) return UsageError("--holidays works with --export-ics");
    if ((all || output) && !print) return UsageError(all ? "--all works with --print" : "--output works with --print");
    if ((list ? 1 : 0) + (print ? 1 : 0) + (exportPath ? 1 : 0) + (importPath ? 1 : 0) > 1)
        return UsageError("--list, --print, --export-ics and --import-ics go one at a time");
    if (print && !output) return UsageError("--print needs --output FILE.pdf");
    if (exportPath) return RunExportCommand(*exportPath, holidays, std::cout, std::cerr);
    if (importPath) return RunImportCommand(*importPath, std::cout, std::cerr);
    if (list) return RunListCommand(day, std::cout, std::cerr);
    if (print) return RunPrintCommand(day, all, *output, std::cerr);

    if (!CanOpenWindows(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
        std::cerr << "knot: no display found; 'knot --list' prints today's and the coming events here\n";
        return 2;
    }
    if (helpWindow) return RunHelpWindow(argc, argv);
    return RunWindowedProgram(argc, argv);
}

bool CanOpenWindows(const char* display, const char* waylandDisplay, const char* qtPlatform) {
    if (NonEmpty(display) || NonEmpty(waylandDisplay)) return true;
    if (!NonEmpty(qtPlatform)) return false;
    std::string_view list = qtPlatform;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty() && !NeedsDisplay(entry)) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace knot
