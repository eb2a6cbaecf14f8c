// The installer's steps without their windows: the distribution list, the installation directory,
// copying, the program groups and uninstalling.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The files of the distribution, in the order they are copied, counted for the progress and
// deleted by uninstall.
inline constexpr std::array<std::string_view, 12> DistributionFiles = {
    "KNOT.EXE", "KNOT.HLP", "KNOTAN.DBF", "KNOTAN.DBT", "KNOTQ.DBF", "KNOTRM.ICO",
    "KNOTHLP.ICO", "README.DOC", "NOKNOT.WAV", "KNOTDO.WAV", "HOLIDAY.DBF", "HOLIDAY.DBT",
};

// How knot starts with the desktop; the values are those of the choice in dialog 102.
enum class AutostartMode { OnceADay = 0, EveryStart = 1, NoAutostart = 2 };

// The longest installation directory: RemoveFrom is read back at most this long, so a longer
// one could not be uninstalled.
inline constexpr std::size_t MaxInstallDirLength = 238;

// The directory of setup's own executable, without a trailing "/".
std::string SourceDirectory();

// Whether a file name is one of the data files an installation over an existing one keeps: its
// upper-cased name contains "KNOTAN", "KNOTQ" or "HOLIDAY".
bool IsKeptDataFile(std::string_view name);

// Why a typed installation directory was refused.
struct InstallDirRefusal {
    std::string reason;    // what is wrong, as the end of a sentence: "its name holds a line break"
    // The directory could not be made or entered (the dialog stays open without a word); the
    // other refusals are told.
    bool notMade = false;
};

// Makes the installation directory from a typed text and changes to it. The text is split at
// "\" and "/" (empty pieces dropped); a leading drive "C:" is the home directory and any other
// drive fails as a missing one; a text starting with "/" is a Linux path, any other is taken
// from the current directory. Each level is created when missing (an existing one of the same
// name in another letter case is used). Fails (nullopt) when the directory cannot be made
// current, when the text holds "..", '"' or control characters, when the result is the root
// directory, the home directory or longer than MaxInstallDirLength, and when another user could
// change what is installed: a directory on the way that another user than root owns, or that
// others can write without the sticky bit (as /tmp has; the user's own private group is no
// others), a symbolic link on the way that
// another user than root owns, or an installation directory that is not the user's own or that
// anybody else can write, sticky or not. Nothing is made inside a directory so refused, and a
// refused text leaves no directory it made behind. Returns the absolute path, without a
// trailing "/"; `made`, when given, receives the directories this call created, outermost
// first; `refusal`, when given, why it failed.
std::optional<std::string> MakeInstallDir(std::string_view typed, std::vector<std::string>* made = nullptr,
                                          InstallDirRefusal* refusal = nullptr);

// Removes the directories MakeInstallDir made, innermost first, as far as they are empty.
void RemoveMadeDirectories(const std::vector<std::string>& made);

// Removes what a killed setup or knot left while writing a file beside its place (names ending
// in ".knot.tmp<pid>-<n>" of a process that no longer runs) in the directory.
void RemoveLeftovers(const std::string& directory);

// Removes, before an installation, what a killed setup or knot left in the installation
// directory and in the settings directory (a half-written KNOT.INI of its own).
void RemoveInstallLeftovers(const std::string& installDir);

// Whether two directory paths name the same directory (both must exist).
bool SameDirectory(const std::string& a, const std::string& b);

// The progress after `done` of the distribution's files: done × 100 ÷ 12, rounded down.
int ProgressPercent(int done);

// The command texts that make the program groups (first the Startup item, unless there is no
// automatic start), and those that remove them.
std::vector<std::string> ProgramGroupCommands(const std::string& installDir, AutostartMode mode);
std::vector<std::string> RemoveGroupCommands();

// The message when RemoveFrom could not be written: the installation could not be uninstalled.
std::string RemoveFromWriteError();

// Sends the command texts to the group manager; returns the entries of the same names that
// setup did not write and therefore left in place (empty when there are none).
std::vector<std::string> MakeProgramGroups(const std::string& installDir, AutostartMode mode);
void RemoveProgramGroups();

// The message about entries setup found in its way and did not replace.
std::string ForeignEntriesText(const std::vector<std::string>& paths);

// The events list of an installation, which uninstall removes only when the user says so.
inline constexpr std::array<std::string_view, 2> EventsListFiles = {"KNOTAN.DBF", "KNOTAN.DBT"};

// What an uninstallation did.
struct UninstallResult {
    enum class Kind {
        NotInstalled,  // RemoveFrom is empty: nothing was done
        Refused,       // RemoveFrom is not a directory setup would install into: nothing was done
        Done,          // files, entries and KNOT.INI removed
    };
    Kind kind = Kind::NotInstalled;
    std::string directory;  // the RemoveFrom text
    std::string message;    // Refused: why; Done: the "Uninstall Error" text when the directory
                            // stays for files other than those named in kept and eventsKept
    bool noRecord = false;  // Done: the directory holds no record of an installation
    std::vector<std::string> kept;        // files of the distribution's names setup did not write
                                          // there, or that changed since: kept
    std::vector<std::string> eventsKept;  // the events list's files, kept
};

// Asked when the installation's events list is there: whether to delete it too. The question
// names its files; true for Yes.
using EventsQuestion = std::function<bool(const std::string& question)>;

// Why uninstall will not remove files from a RemoveFrom text, or nullopt when it may: an empty
// text (not installed) gives the text "", a relative path, "..", the root directory and the
// home directory (also through links) give a message.
std::optional<std::string> RemoveFromRefusal(std::string_view directory);

// Reads RemoveFrom and, where it may, deletes there the files of the installation's record that
// are still as setup wrote them (never another file), and the events list when askRemoveEvents
// says Yes; then the program groups, KNOT.INI and the directory when it is empty.
UninstallResult UninstallFiles(const EventsQuestion& askRemoveEvents);

// The sentences saying which files uninstall kept and where; empty when it kept none.
std::string KeptText(const UninstallResult& result);

// Removes the installation directory; returns the "Uninstall Error" text when it stays (it
// names one of the files left there other than those in `named`), or an empty text when it is
// gone or holds no other file.
std::string RemoveInstallDir(const std::string& directory, const std::vector<std::string>& named = {});

}  // namespace setup
