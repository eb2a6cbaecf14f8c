// The command line of knot: its options read, and the command they name dispatched, the window's
// and the calendar exchange's commands to their modules.
#include "cli/KnotMain.h"

#include "cli/CommandLine.h"
#include "cli/Display.h"
#include "cli/ListCommand.h"
#include "cli/Modules.h"
#include "core/Dates.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knot {
namespace {

constexpr std::string_view HelpText =
    "Usage: knot [ONCE] [--show-event ROW]\n"
    "       knot --list [--day MM-DD]\n"
    "       knot --export-ics FILE|- [--holidays]\n"
    "       knot --import-ics FILE\n"
    "       knot --import-vcard FILE\n"
    "       knot --sync-vdir DIR\n"
    "       knot --print [--day MM-DD] [--all] --output FILE.pdf\n"
    "       knot --notify\n"
    "       knot --help-window\n"
    "       knot --text-window FILE\n"
    "       knot --help | --version\n"
    "\n"
    "Without options, knot opens its window with today's and the coming events;\n"
    "while it runs, a second start brings that window to the front instead.\n"
    "ONCE (any letter case) ends at once when knot already ran today.\n"
    "--show-event ROW selects the line of that row of the events list (from 1) in\n"
    "the window, also in the one brought to the front.\n"
    "\n"
    "Options:\n"
    "  --list         print the list of today's and the coming events and exit\n"
    "  --day MM-DD    with --list or --print: that day of this year instead of today\n"
    "  --export-ics FILE  write the events as an iCalendar file (- for standard output)\n"
    "  --holidays     with --export-ics: the holidays too\n"
    "  --import-ics FILE  add the events of an iCalendar file to the events list\n"
    "  --import-vcard FILE  add the birthdays and anniversaries of an address book (.vcf)\n"
    "  --sync-vdir DIR  keep DIR, a folder of one .ics file an event (as vdirsyncer\n"
    "                 keeps in step with a CalDAV server), and the events list in step\n"
    "  --print        print the list into a PDF file, as Print Today's List does, and exit\n"
    "  --all          with --print: the whole list, not only today's part\n"
    "                 (without it the TodayOnly setting decides)\n"
    "  --output FILE  with --print: the PDF file to write\n"
    "  --notify       run as the session's notifier: today's events as a desktop\n"
    "                 notification, again each new day, and each appointment its\n"
    "                 lead time (Preferences) before it\n"
    "  --help-window  open the help window of knot alone\n"
    "  --text-window FILE  show a text file (README.DOC) in a window of knot's own\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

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

// A row number of a table (from 1); nullopt for anything else.
std::optional<int> ParseRow(std::string_view text) {
    if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
    int row = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + (c - '0');
    }
    return row;
}

int UsageError(const std::string& message) {
    std::cerr << "knot: " << message << " (try 'knot --help')\n";
    return 2;
}

// The value of an option given as "--name VALUE" or "--name=VALUE" (prefix is "--name="); i
// moves past a separate value. Nothing when the value is missing.
std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view prefix) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(prefix)) return std::string(arg.substr(prefix.size()));
    if (i + 1 >= argc) return std::nullopt;
    return std::string(argv[++i]);
}

int List(const CommandLine& line) { return RunListCommand(line.day, std::cout, std::cerr); }

// The commands that run in the program itself, by their names in the command table.
constexpr ModuleEntry ProgramEntries[] = {
    {"list", List},
};

// A command of the command line: its option (none: the window), whether a FILE follows it,
// whether it goes alone (a command that does not is overruled by one that does), whether it
// needs a display, and where it runs: the module and that module's name for it.
struct Command {
    std::string_view option;
    bool takesFile;
    bool alone;
    bool needsDisplay;
    Module module;
    std::string_view entry;
};

// The commands; without one, knot opens its window. The window's commands and the calendar
// exchange run in modules of their own, loaded only then: --list and the others load no window
// system, and --list no calendar library either.
constexpr Command Commands[] = {
    {"", false, false, true, Module::Window, "window"},
    {"--list", false, true, false, Module::Program, "list"},
    {"--print", false, true, false, Module::Window, "print"},
    {"--export-ics", true, true, false, Module::Exchange, "export-ics"},
    {"--import-ics", true, true, false, Module::Exchange, "import-ics"},
    {"--import-vcard", true, true, false, Module::Exchange, "import-vcard"},
    {"--sync-vdir", true, true, false, Module::Exchange, "sync-vdir"},
    {"--notify", false, true, false, Module::Window, "notify"},
    {"--help-window", false, false, true, Module::Window, "help-window"},
    {"--text-window", true, false, true, Module::Window, "text-window"},
};

const Command* FindCommand(std::string_view option) {
    for (const Command& command : Commands) {
        if (command.option == option) return &command;
    }
    return nullptr;
}

// Runs command where the table says; the window and the help window need a display, and
// without one a line says what works instead.
int Run(const Command& command, const CommandLine& line) {
    if (command.needsDisplay &&
        !CanOpenWindows(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
        std::cerr << "knot: no display found; 'knot --list' prints today's and the coming events here\n";
        return 2;
    }
    if (command.module == Module::Program)
        return RunModuleEntry(ModuleTitle(Module::Program), ProgramEntries, command.entry, line, std::cerr);
    return RunInModule(command.module, command.entry, line, std::cerr);
}

// "--list, --print, --export-ics and --import-ics": the commands that go alone.
std::string AloneCommandsText() {
    std::vector<std::string_view> options;
    for (const Command& command : Commands) {
        if (command.alone) options.push_back(command.option);
    }
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) text += i + 1 == options.size() ? " and " : ", ";
        text += options[i];
    }
    return text;
}

// Reads the options into line; -1 to go on, else the exit status (after --help, --version or a
// usage error). aloneCount counts the commands given that go alone.
int ReadCommandLine(int argc, char** argv, CommandLine& line, int& aloneCount) {
    line.argc = argc;
    line.argv = argv;
    aloneCount = 0;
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
        if (const Command* command = arg.starts_with("--") ? FindCommand(arg) : nullptr) {
            if (command->takesFile) {
                if (i + 1 >= argc || *argv[i + 1] == '\0') return UsageError(std::string(arg) + " needs a file name");
                line.file = argv[++i];
            }
            const Command* current = FindCommand(line.command);
            if (command->alone && line.command != command->option) ++aloneCount;
            if (command->alone || current == nullptr || !current->alone) line.command = command->option;
        } else if (arg == "--show-event" || arg.starts_with("--show-event=")) {
            const std::optional<std::string> value = OptionValue(argc, argv, i, "--show-event=");
            if (!value) return UsageError("--show-event needs a row number");
            line.showRow = ParseRow(*value);
            if (!line.showRow) return UsageError("--show-event: not a row number: '" + *value + "'");
        } else if (arg == "--all") {
            line.all = true;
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
        } else if (arg.starts_with("-")) {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    return -1;
}

// -1 when the options go together, else the status of the usage error told.
int CheckCombination(const CommandLine& line, int aloneCount) {
    const bool list = line.command == "--list", print = line.command == "--print";
    if (line.day && !list && !print) return UsageError("--day works with --list or --print");
    if (line.showRow && !line.command.empty()) return UsageError("--show-event works with the window only");
    if (line.holidays && line.command != "--export-ics") return UsageError("--holidays works with --export-ics");
    if ((line.all || line.output) && !print)
        return UsageError(line.all ? "--all works with --print" : "--output works with --print");
    if (aloneCount > 1) return UsageError(AloneCommandsText() + " go one at a time");
    if (print && !line.output) return UsageError("--print needs --output FILE.pdf");
    return -1;
}

}  // namespace

int KnotMain(int argc, char** argv) {
    CommandLine line;
    int aloneCount = 0;
    if (const int status = ReadCommandLine(argc, argv, line, aloneCount); status >= 0) return status;
    if (const int status = CheckCombination(line, aloneCount); status >= 0) return status;
    return Run(*FindCommand(line.command), line);
}

}  // namespace knot
