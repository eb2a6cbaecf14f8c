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

// Turns the command line into one action and returns its exit status. KnotMain first has
// ReadCommandLine fill a CommandLine record, then has CheckCombination reject options that don't
// go together, and only then starts any work. Both helpers return -1 to go on, so a status of 0 or
// more ends the program there. Export, import, list and print run before the display test and so
// work without a window system. The help window and the windowed program come last, once
// CanOpenWindows has found a way to show them.
constexpr std::string_view HelpText =
    "Usage: knot [ONCE]\n"
    "       knot --list [--day MM-DD]\n"
    "       knot --export-ics FILE|- [--holidays]\n"
    "       knot --import-ics FILE\n"
    "       knot --print [--day MM-DD] [--all] --output FILE.pdf\n"
    "       knot --help-window\n"
    "       knot --help | --version\n"
    "\n"
    "Without options, knot opens its window with today's and the coming events;\n"
    "while it runs, a second start brings that window to the front instead.\n"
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

// A variable set to an empty string counts as not set.
bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

// Whether a Qt platform name (options after ':' removed) stands for a window system that needs
// its display.
bool NeedsDisplay(std::string_view platform) {
    // Without a ':' find gives npos and substr keeps the whole name; "xcb:opt" becomes "xcb".
    platform = platform.substr(0, platform.find(':'));
    // The prefix test also takes in variants such as "wayland-egl".
    return platform == "xcb" || platform.starts_with("wayland");
}

// MM-DD of a day of the current year; nullopt for anything else.
std::optional<MonthDay> ParseDay(std::string_view text) {
    // The length is tested first, so the fixed positions read below all exist.
    if (text.size() != 5 || text[2] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    // For "12-05" this gives 1 * 10 + 2 = 12, and the day becomes 0 * 10 + 5 = 5.
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    const int day = (text[3] - '0') * 10 + (text[4] - '0');
    // The month is checked before MonthLength is asked about it. The year matters for 02-29, which
    // passes only when the current year has that day.
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(month, CurrentYear())) return std::nullopt;
    return MonthDay{month, day};
}

int UsageError(const std::string& message) {
    std::cerr << "knot: " << message << " (try 'knot --help')\n";
    // Usage errors end with 2, while a failed export or import ends with 1.
    return 2;
}

// What the command line asks for.
struct CommandLine {
    bool list = false;
    bool print = false;
    bool all = false;
    bool helpWindow = false;
    bool holidays = false;
    // Unset means the option was not given; for day, the list and print commands then get no day
    // at all.
    std::optional<std::string> output;
    std::optional<MonthDay> day;
    std::optional<std::string> exportPath, importPath;
};

// The value of an option given as "--name VALUE" or "--name=VALUE" (prefix is "--name="); i
// moves past a separate value. Nothing when the value is missing.
std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view prefix) {
    const std::string_view arg = argv[i];
    // "--day=" yields an empty string, not nullopt, so callers must deal with an empty value
    // themselves.
    if (arg.starts_with(prefix)) return std::string(arg.substr(prefix.size()));
    if (i + 1 >= argc) return std::nullopt;
    // i is the caller's loop index: advancing it here keeps the value from being read as the next
    // option, even when it begins with '-'.
    return std::string(argv[++i]);
}

// Reads the options into line; -1 to go on, else the exit status (after --help, --version or a
// usage error).
int ReadCommandLine(int argc, char** argv, CommandLine& line) {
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
            line.list = true;
        } else if (arg == "--print") {
            line.print = true;
        } else if (arg == "--all") {
            line.all = true;
        } else if (arg == "--help-window") {
            line.helpWindow = true;
        } else if (arg == "--holidays") {
            line.holidays = true;
        } else if (arg == "--output" || arg.starts_with("--output=")) {
            line.output = OptionValue(argc, argv, i, "--output=");
            if (!line.output || line.output->empty()) return UsageError("--output needs a file name");
        } else if (arg == "--day" || arg.starts_with("--day=")) {
            const std::optional<std::string> value = OptionValue(argc, argv, i, "--day=");
            if (!value) return UsageError("--day needs a date MM-DD");
            line.day = ParseDay(*value);
            if (!line.day) return UsageError("--day: no such day this year: '" + *value + "'");
        } else if (arg == "--export-ics" || arg == "--import-ics") {
            // The value is taken whatever it starts with, so "-" for standard output never reaches
            // the unknown option test below.
            if (i + 1 >= argc || *argv[i + 1] == '\0') return UsageError(std::string(arg) + " needs a file name");
            (arg == "--export-ics" ? line.exportPath : line.importPath) = argv[++i];
        } else if (arg.starts_with("-")) {
            // Words without a leading '-', such as ONCE, pass without an error and stay in argv,
            // which the windowed program gets unchanged.
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    return -1;
}

// -1 when the options go together, else the status of the usage error told.
int CheckCombination(const CommandLine& line) {
    if (line.day && !line.list && !line.print) return UsageError("--day works with --list or --print");
    if (line.holidays && !line.exportPath) return UsageError("--holidays works with --export-ics");
    // This catches --output without --print; the opposite case, --print without --output, is
    // tested last.
    if ((line.all || line.output) && !line.print)
        return UsageError(line.all ? "--all works with --print" : "--output works with --print");
    // Each command given adds 1, so --list with --print makes 2 and is refused. None at all is
    // fine and leads on to the windows.
    if ((line.list ? 1 : 0) + (line.print ? 1 : 0) + (line.exportPath ? 1 : 0) + (line.importPath ? 1 : 0) > 1)
        return UsageError("--list, --print, --export-ics and --import-ics go one at a time");
    // KnotMain relies on this when it dereferences line.output for the print command.
    if (line.print && !line.output) return UsageError("--print needs --output FILE.pdf");
    return -1;
}

}  // namespace

int KnotMain(int argc, char** argv) {
    CommandLine line;
    if (const int status = ReadCommandLine(argc, argv, line); status >= 0) return status;
    if (const int status = CheckCombination(line); status >= 0) return status;
    if (line.exportPath) return RunExportCommand(*line.exportPath, line.holidays, std::cout, std::cerr);
    if (line.importPath) return RunImportCommand(*line.importPath, std::cout, std::cerr);
    if (line.list) return RunListCommand(line.day, std::cout, std::cerr);
    if (line.print) return RunPrintCommand(line.day, line.all, *line.output, std::cerr);

    if (!CanOpenWindows(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
        std::cerr << "knot: no display found; 'knot --list' prints today's and the coming events here\n";
        return 2;
    }
    if (line.helpWindow) return RunHelpWindow(argc, argv);
    return RunWindowedProgram(argc, argv);
}

bool CanOpenWindows(const char* display, const char* waylandDisplay, const char* qtPlatform) {
    // Either display variable is enough, whatever platform is named in qtPlatform.
    if (NonEmpty(display) || NonEmpty(waylandDisplay)) return true;
    if (!NonEmpty(qtPlatform)) return false;
    std::string_view list = qtPlatform;
    // Goes through the ';'-separated platform names until one can do without a display. With
    // "xcb;offscreen", "xcb" needs one, remove_prefix(4) leaves "offscreen", and the result is
    // true.
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty() && !NeedsDisplay(entry)) return true;
        // The last entry has no ';' after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace knot
