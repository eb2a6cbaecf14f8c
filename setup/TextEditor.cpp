// The text editor of the desktop, found through mimeapps.list and the editor's desktop entry.
#include "setup/TextEditor.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/DesktopEntry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <sys/stat.h>

namespace setup {
namespace {

// The directories of an XDG variable: a home value (absolute, else the fallback under home)
// followed by the colon-separated list of the system variable (else its default).
std::vector<std::string> SearchDirs(const char* homeVar, const std::string& homeFallback, const char* listVar,
                                    const std::string& listDefault) {
    std::vector<std::string> dirs;
    const char* home = std::getenv(homeVar);
    // An unset, empty or relative value falls back to the directory under home. This entry goes in
    // first because callers search in order and the user's own settings must win over the
    // system's.
    dirs.push_back(home != nullptr && home[0] == '/' ? std::string(home) : platform::HomeDirectory() + homeFallback);
    const char* listValue = std::getenv(listVar);
    // A variable that is set but empty counts as unset and gets the default.
    std::string list = listValue != nullptr && listValue[0] != '\0' ? listValue : listDefault;
    // Relative and empty pieces are skipped: "/a::b:/c" adds /a and /c.
    std::stringstream parts(list);
    for (std::string dir; std::getline(parts, dir, ':');)
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
    return dirs;
}

std::optional<std::string> ReadText(const std::string& path) {
    struct stat st{};
    // Checked before opening, so that a directory or a pipe is never read; opening a pipe could
    // block setup.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The desktop ids listed for text/plain in the [Default Applications] group of a mimeapps.list.
std::vector<std::string> DefaultsFor(const std::string& text) {
    std::vector<std::string> ids;
    std::istringstream lines(text);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        // Without this, a file with CRLF line ends would never match the group header below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any other header ends the group, so text/plain lines of other groups are ignored.
            inGroup = line == "[Default Applications]";
            continue;
        }
        if (!inGroup || line.rfind("text/plain=", 0) != 0) continue;
        // 11 is the length of "text/plain=". The rest is a list in order of preference:
        // "a.desktop;b.desktop;" gives two ids, the empty piece being dropped.
        std::stringstream values(line.substr(11));
        for (std::string id; std::getline(values, id, ';');)
            if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

// Works in two passes: first the line is split and its quotes removed, then field codes are
// replaced. Since the file name enters only after the splitting, spaces or quotes in it cannot
// break it into several arguments.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& file) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally, so \" does not end the
            // quoted part. Outside quotes it is an ordinary character.
            if (c == '\\' && i + 1 < exec.size()) arg += exec[++i];
            else if (c == '"') quoted = false;
            else arg += c;
        } else if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (c == '"') {
            // A quote may also open in the middle of an argument: a"b c"d becomes the single
            // argument ab cd.
            quoted = inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (quoted) return {};
    if (inArg) args.push_back(arg);

    std::vector<std::string> out;
    for (const std::string& a : args) {
        if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
            out.push_back(file);
            continue;
        }
        std::string kept;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // A lone % at the very end is kept. Otherwise the character after % is consumed with
            // it: "50%%" gives "50%", and "%i" leaves nothing, so that argument disappears.
            if (a[i] != '%' || i + 1 == a.size()) kept += a[i];
            else if (a[++i] == '%') kept += '%';
        }
        if (!kept.empty()) out.push_back(kept);
    }
    return out;
}

// Builds the ordered list of candidate mimeapps.list files, then takes the first listed id whose
// desktop entry yields a usable command.
std::vector<std::string> TextEditorCommand(const std::string& file) {
    std::vector<std::string> configDirs = SearchDirs("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
    std::vector<std::string> appDirs = SearchDirs("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // These directories serve twice, as places for mimeapps.list and as the places where desktop
    // entries are looked up.
    for (std::string& dir : appDirs) dir += "/applications";

    std::vector<std::string> names;
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP")) {
        std::stringstream parts(desktops);
        // The value "A:B" gives a-mimeapps.list and b-mimeapps.list, tried in that order before
        // the plain name.
        for (std::string name; std::getline(parts, name, ':');)
            if (!name.empty()) names.push_back(platform::LowerAscii(name) + "-mimeapps.list");
    }
    names.push_back("mimeapps.list");
    std::vector<std::string> lists;
    // Directories are the outer loop, so a desktop-specific name goes first only within its own
    // directory: a plain list in the user's configuration still beats a specific one in a system
    // directory.
    for (const std::vector<std::string>* dirs : {&configDirs, &appDirs})
        for (const std::string& dir : *dirs)
            for (const std::string& name : names) lists.push_back(dir + "/" + name);

    for (const std::string& list : lists) {
        const auto text = ReadText(list);
        if (!text) continue;
        for (const std::string& id : DefaultsFor(*text)) {
            // An id that is missing or unusable in one directory is tried in the next, then the
            // next id, then the next list; no single bad entry ends the search.
            for (const std::string& dir : appDirs) {
                const auto entry = ReadText(dir + "/" + id);
                if (!entry) continue;
                const auto exec = ReadEntryKey(*entry, "Exec");
                if (!exec) continue;
                std::vector<std::string> argv = ExecArguments(*exec, file);
                // Empty after an unclosed quote or a blank Exec line; skipping it guarantees that
                // the returned vector has a program at its front.
                if (argv.empty()) continue;
                // An Exec line without a field code takes the file at its end.
                if (std::find(argv.begin(), argv.end(), file) == argv.end()) argv.push_back(file);
                return argv;
            }
        }
    }
    return {"xdg-open", file};
}

}  // namespace setup
