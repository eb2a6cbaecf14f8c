// The command line of setup: the steps without dialogs for scripts, or the windows over the backdrop.
#include "setup/SetupMain.h"

#include "platform/windowing/Appearance.h"
#include "setup/Backdrop.h"
#include "setup/InstallCopy.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupLock.h"
#include "setup/SetupSettings.h"
#include "setup/SetupSteps.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace setup {
namespace {

// Turns setup's command line into one of three runs: a scripted installation, a scripted
// uninstallation, or the windows over the backdrop. SetupMain reads all arguments and rejects bad
// combinations first, then takes the setup lock, and only then hands over, so the lock spans the
// whole run. An installation makes its directory, stages and commits the files, adds the menu
// entries and last notes the directory, which a later uninstallation reads. The exit status is 1
// when a step fails or is refused, and 2 when the command line or the environment does not allow a
// run at all.
constexpr std::string_view HelpText =
    "Usage: setup\n"
    "       setup --install DIR [--autostart once|every|none]\n"
    "       setup --uninstall\n"
    "       setup --help\n"
    "\n"
    "Without options, setup opens its windows and asks what to do.\n"
    "\n"
    "Options:\n"
    "  --install DIR     copy knot's files from setup's own directory into DIR (made when\n"
    "                    missing; C:\\ stands for your home directory), add the menu entries\n"
    "                    and the automatic start, and note DIR for uninstalling; the events,\n"
    "                    quotations and holidays of an earlier installation there are kept,\n"
    "                    and a file there that setup did not write is never replaced (the\n"
    "                    installation then fails, changing nothing); refused, with the\n"
    "                    reason, when another user owns DIR or can write in it, or in a\n"
    "                    directory on the way to it that is not sticky like /tmp\n"
    "  --autostart MODE  with --install: once (the first desktop start of each day, the\n"
    "                    default), every (each desktop start) or none (an earlier automatic\n"
    "                    start stays as it was)\n"
    "  --uninstall       remove what setup installed: knot's files as setup wrote them (no\n"
    "                    other file), the menu entries, the automatic start and KNOT.INI,\n"
    "                    then the directory when it is empty; the events list KNOTAN.DBF and\n"
    "                    KNOTAN.DBT goes only when you answer y on the terminal\n"
    "  --help            show this help and exit\n";

int UsageError(const std::string& message) {
    std::cerr << "setup: " << message << " (try 'setup --help')\n";
    return 2;
}

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

// Only a failed copy is rolled back. When the note of the directory can not be written at the end,
// the copied files and the menu entries stay, although the status is 1.
int InstallCommand(const std::string& typed, AutostartMode mode) {
    std::vector<std::string> made;
    InstallDirRefusal refusal;
    const std::optional<std::string> dir = MakeInstallDir(typed, &made, &refusal);
    if (!dir) {
        std::cerr << "setup: can not install into '" << typed << "': " << refusal.reason << "\n";
        return 1;
    }
    // Clears what an interrupted run left behind before this run writes anything of its own.
    RemoveInstallLeftovers(*dir);
    const std::string source = SourceDirectory();
    // Setup started from the installation directory itself has nothing to copy; the menu entries
    // and the note are still written.
    if (!SameDirectory(source, *dir)) {
        InstallCopy copy(source, *dir);
        bool failed = false;
        // Stops at the first file that fails. The percentage counts finished files: with 8 files,
        // the third would print 3 * 100 / 8 = 37.
        for (std::size_t j = 0; j < DistributionFiles.size() && !failed; ++j) {
            const std::string name(DistributionFiles[j]);
            const CopyOutcome outcome = copy.Stage(name);
            failed = outcome == CopyOutcome::Failed;
            if (!failed)
                std::cout << "Copying: " << name << (outcome == CopyOutcome::Kept ? " (kept)" : "") << "  "
                          << ProgressPercent(static_cast<int>(j) + 1) << "%\n";
        }
        // Commit runs only when every file was staged. After either failure Discard comes before
        // RemoveMadeDirectories, because that uses rmdir, which removes empty directories only.
        if (failed || !copy.Commit()) {
            copy.Discard();
            RemoveMadeDirectories(made);
            std::cerr << "setup: " << InstallFailedText(*dir, copy.failure()) << "\n";
            return 1;
        }
    }
    // Entries that setup may not replace do not fail the installation: they are reported below,
    // once the note is written, and the status stays 0.
    const std::vector<std::string> foreign = MakeProgramGroups(*dir, mode);
    if (!RemoveFrom.Write(*dir)) {
        std::cerr << "setup: " << RemoveFromWriteError() << "\n";
        return 1;
    }
    if (!foreign.empty()) std::cerr << "setup: " << ForeignEntriesText(foreign) << "\n";
    std::cout << "Knot! Keepmind! Installation Is Complete! (" << *dir << ")\n";
    return 0;
}

// The events question on the terminal; without one to ask on and answer from, the events list
// is kept.
bool AskOnTerminal(const std::string& question) {
    // Both ends must be terminals: a "y" piped into the input does not count as consent, and a
    // redirected output would hide the question.
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) return false;
    std::cout << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    // Only the first character decides: "yes" and "Y" agree, while an empty line or a leading
    // blank means no.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

int UninstallCommand() {
    const UninstallResult result = UninstallFiles(AskOnTerminal);
    switch (result.kind) {
    case UninstallResult::Kind::NotInstalled:
        std::cerr << "setup: Can Not Uninstall Knot! Keepmind!: KNOT.INI names no installation\n";
        return 1;
    case UninstallResult::Kind::Refused:
        std::cerr << "setup: " << result.message << "\n";
        return 1;
    case UninstallResult::Kind::Done:
        break;
    }
    // A finished uninstallation can still carry a message, such as a directory that could not be
    // removed; it is a warning and leaves the status at 0.
    if (!result.message.empty()) std::cerr << "setup: " << result.message << "\n";
    std::cout << "Knot! Keepmind! De-Installation Is Complete!\n";
    if (const std::string kept = KeptText(result); !kept.empty()) std::cout << kept << "\n";
    return 0;
}

int WindowedSetup(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without this Qt would end the event loop as soon as the last visible window closes; the
    // callback below calls quit itself when RunSetup returns.
    app.setQuitOnLastWindowClosed(false);
    platform::ApplyDialogColours();
    platform::SetProgramIcon(QIcon(QPixmap::fromImage(SetupIcon())));
    // The callback needs the window that is still being constructed, so it captures this pointer
    // by reference. It is set before the window is shown; the callback must not run earlier, as it
    // would dereference null.
    BackdropWindow* backdrop = nullptr;
    BackdropWindow window([&] {
        RunSetup(*backdrop);
        backdrop->close();
        QApplication::quit();
    });
    backdrop = &window;
    window.showCoveringScreen();
    return app.exec();
}

}  // namespace

int SetupMain(int argc, char** argv) {
    std::optional<std::string> installDir;
    // Stays empty when the option is absent, so that --autostart without --install can be
    // rejected; the default is filled in only when InstallCommand is called.
    std::optional<AutostartMode> mode;
    bool uninstall = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments are handled from left to right, so help wins over whatever follows it, but an
        // unknown argument before it is still an error.
        if (arg == "--help" || arg == "-h") {
            std::cout << HelpText;
            return 0;
        }
        if (arg == "--install") {
            if (i + 1 >= argc) return UsageError("--install needs a directory");
            installDir = argv[++i];
        } else if (arg == "--autostart") {
            if (i + 1 >= argc) return UsageError("--autostart needs once, every or none");
            const std::string_view value = argv[++i];
            if (value == "once") mode = AutostartMode::OnceADay;
            else if (value == "every") mode = AutostartMode::EveryStart;
            else if (value == "none") mode = AutostartMode::NoAutostart;
            else return UsageError("--autostart: '" + std::string(value) + "' is not once, every or none");
        } else if (arg == "--uninstall") {
            uninstall = true;
        } else {
            return UsageError("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (installDir && uninstall) return UsageError("--install and --uninstall exclude each other");
    if (mode && !installDir) return UsageError("--autostart works with --install");
    // Only the windows need a display. QT_QPA_PLATFORM counts as one because it can choose a Qt
    // platform that needs neither variable; without this check QApplication would abort the
    // program instead of giving the hint.
    if (!installDir && !uninstall && !NonEmpty(std::getenv("DISPLAY")) && !NonEmpty(std::getenv("WAYLAND_DISPLAY")) &&
        !NonEmpty(std::getenv("QT_QPA_PLATFORM"))) {
        std::cerr << "setup: no display found; 'setup --install DIR' installs without windows\n";
        return 2;
    }

    // Held until SetupMain returns, so it must stay a named local of this function. Help and usage
    // errors return earlier and work while another setup runs.
    SetupLock lock;
    if (!lock.held()) {
        std::cerr << "setup: another setup is running\n";
        return 1;
    }
    if (installDir) return InstallCommand(*installDir, mode.value_or(AutostartMode::OnceADay));
    if (uninstall) return UninstallCommand();
    return WindowedSetup(argc, argv);
}

}  // namespace setup
