// The notifier's autostart entry: where it is looked for, whether it starts the notifier, and
// the user's override written to turn it off and on.
#include "platform/Autostart.h"

#include "platform/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace platform {
namespace {

// Entries are small; anything larger is not an entry of ours.
constexpr std::size_t LargestEntry = 64 * 1024;

std::string HomeConfig() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

bool ReadEntry(const std::string& path, std::string& text) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > LargestEntry)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value of key in the [Desktop Entry] group, empty when it is missing.
std::string EntryValue(const std::string& text, std::string_view key) {
    bool inEntry = false;
    for (std::string line : Lines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.compare(0, key.size(), key) != 0) continue;
        std::size_t at = key.size();
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size() || line[at] != '=') continue;
        ++at;
        while (at < line.size() && line[at] == ' ') ++at;
        return line.substr(at);
    }
    return {};
}

bool StartsSession(const std::string& text) {
    return EntryValue(text, "Hidden") != "true" && EntryValue(text, "X-GNOME-Autostart-enabled") != "false";
}

// text with Hidden and X-GNOME-Autostart-enabled of its [Desktop Entry] group set for on.
std::string WithSwitch(const std::string& text, bool on) {
    const std::string hidden = std::string("Hidden=") + (on ? "false" : "true");
    const std::string enabled = std::string("X-GNOME-Autostart-enabled=") + (on ? "true" : "false");
    std::string out;
    bool inEntry = false, placed = false;
    const auto place = [&] {
        if (placed) return;
        out += hidden + "\n" + enabled + "\n";
        placed = true;
    };
    for (const std::string& raw : Lines(text)) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            if (inEntry) place();
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry) {
            const std::size_t eq = line.find('=');
            std::string key = line.substr(0, eq);
            while (!key.empty() && key.back() == ' ') key.pop_back();
            if (eq != std::string::npos && (key == "Hidden" || key == "X-GNOME-Autostart-enabled")) continue;
        }
        out += raw + "\n";
    }
    if (inEntry) place();
    return out;
}

// The package's entry: the first directory of $XDG_CONFIG_DIRS (default /etc/xdg) that has one.
bool SystemEntry(std::string& text) {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/' &&
            ReadEntry(dir + "/autostart/" + std::string(NotifierAutostartName), text))
            return true;
        start = end + 1;
    }
    return false;
}

std::string UserEntryPath() { return UserAutostartDirectory() + "/" + std::string(NotifierAutostartName); }
std::string SetupEntryPath() { return UserAutostartDirectory() + "/" + std::string(SetupNotifierAutostartName); }

}  // namespace

std::string UserAutostartDirectory() { return HomeConfig() + "/autostart"; }

std::string QuoteExecArgument(std::string_view path) {
    bool plain = !path.empty();
    for (char c : path) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '-' || c == '_' || c == '+' || c == ',';
        if (!safe) plain = false;
    }
    if (plain) return std::string(path);
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // In an entry's string value a backslash is itself written twice.
    std::string escaped;
    for (char c : quoted + "\"") {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string NotifierAutostartEntry(std::string_view exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Knot! Reminders\n"
           "Comment=Today's events when the session starts, and each appointment before its time\n"
           "Exec=" + std::string(exec) + " --notify\n"
           "Icon=org.fernware.knot\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool NotifierStartsWithSession() {
    std::string text;
    if (ReadEntry(SetupEntryPath(), text)) return StartsSession(text);
    if (ReadEntry(UserEntryPath(), text)) return StartsSession(text);
    return SystemEntry(text) && StartsSession(text);
}

bool SetNotifierStartsWithSession(bool on, std::string_view program) {
    std::string text;
    // Setup's entry, with the program it installed, is switched where it lies.
    const std::string setupEntry = SetupEntryPath();
    const bool setupHas = ReadEntry(setupEntry, text);
    if (setupHas && !ReplaceFile(setupEntry, WithSwitch(text, on), ReplacementMode(setupEntry))) return false;
    const std::string path = UserEntryPath();
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) {
        // Something not an entry of ours (a directory, a link, a huge file) is left alone.
        if (!S_ISREG(st.st_mode) || !ReadEntry(path, text)) return false;
    } else {
        std::string system;
        const bool packaged = SystemEntry(system);
        if (on && packaged && StartsSession(system)) return true;  // the package's entry starts it
        if (!on && !packaged) return true;                         // nothing else starts it
        if (on && !packaged && setupHas) return true;              // setup's entry starts it
        text = packaged ? system : NotifierAutostartEntry(QuoteExecArgument(program));
        if (!MakeDirectories(UserAutostartDirectory(), 0700)) return false;
    }
    return ReplaceFile(path, WithSwitch(text, on), ReplacementMode(path));
}

}  // namespace platform
