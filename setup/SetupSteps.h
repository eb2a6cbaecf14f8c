// The installer's steps without their windows: the distribution list, the installation directory,
// copying, the program groups and uninstalling.
#pragma once

#include <array>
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

// Makes the installation directory from a typed text and changes to it. The text is split at
// "\" and "/" (empty pieces dropped); a leading drive "C:" is the home directory and any other
// drive fails as a missing one; a text starting with "/" is a Linux path, any other is taken
// from the current directory. Each level is created when missing (an existing one of the same
// name in another letter case is used). Fails (nullopt) when the directory cannot be made
// current, when the text holds "..", '"' or control characters, and when the result is the
// root directory, the home directory or longer than MaxInstallDirLength. Returns the absolute
// path, without a trailing "/".
std::optional<std::string> MakeInstallDir(std::string_view typed);

// Whether two directory paths name the same directory (both must exist).
bool SameDirectory(const std::string& a, const std::string& b);

enum class CopyOutcome { Copied, Kept, Failed };

// Copies one distribution file from the source directory into the installation directory,
// expanding it when compressed; a kept data file that exists already is left alone.
CopyOutcome CopyOneFile(const std::string& sourceDir, const std::string& installDir, std::string_view name);

// The progress after `done` of the distribution's files: done × 100 ÷ 12, rounded down.
int ProgressPercent(int done);

// The command texts that make the program groups (first the Startup item, unless there is no
// automatic start), and those that remove them.
std::vector<std::string> ProgramGroupCommands(const std::string& installDir, AutostartMode mode);
std::vector<std::string> RemoveGroupCommands();

// The message when RemoveFrom could not be written: the installation could not be uninstalled.
std::string RemoveFromWriteError();

// Sends the command texts to the group manager; returns how many commands it carried out.
int MakeProgramGroups(const std::string& installDir, AutostartMode mode);
int RemoveProgramGroups();

// What an uninstallation did.
struct UninstallResult {
    enum class Kind {
        NotInstalled,  // RemoveFrom is empty: nothing was done
        Refused,       // RemoveFrom is not a directory setup would install into: nothing was done
        Done,          // files, entries and KNOT.INI removed
    };
    Kind kind = Kind::NotInstalled;
    std::string directory;  // the RemoveFrom text
    std::string message;    // Refused: why; Done: the "Uninstall Error" text when the directory stays
};

// Why uninstall will not remove files from a RemoveFrom text, or nullopt when it may: an empty
// text (not installed) gives the text "", a relative path, "..", the root directory and the
// home directory (also through links) give a message.
std::optional<std::string> RemoveFromRefusal(std::string_view directory);

// Reads RemoveFrom and, where it may, deletes the distribution's files there (and the help
// index "KNOT.GID"), the program groups, KNOT.INI and then the directory when it is empty.
UninstallResult UninstallFiles();

// Removes the installation directory; returns the "Uninstall Error" text when it stays (it
// names one of the files left there), or an empty text when it is gone.
std::string RemoveInstallDir(const std::string& directory);

}  // namespace setup
