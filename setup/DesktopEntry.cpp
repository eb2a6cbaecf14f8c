// Desktop entry text: Exec quoting, value escaping, and reading back a key.
#include "setup/DesktopEntry.h"

namespace setup {
namespace {

// Turns an entry into file text and finds single values in such text again. An argument passes
// through two layers on its way out: the quoting of the Exec line, then the escaping that applies
// to string values. Reading undoes only the second layer, so an Exec value comes back still
// quoted. The functions keep no state and work on text in memory; reading and writing files is
// left to the caller.
bool IsReservedInExec(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')':
    case '`':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string QuoteExecArgument(std::string_view arg) {
    // An empty argument becomes a pair of quotes; otherwise it would vanish from the line.
    bool quote = arg.empty();
    for (char c : arg)
        if (IsReservedInExec(c)) quote = true;
    std::string out;
    if (quote) out += '"';
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        // Doubled whether quoted or not: 100% becomes 100%% without quotes.
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string ExecLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) {
        // Even an empty first argument adds two quotes, so the line is empty only before the first
        // one.
        if (!line.empty()) line += ' ';
        line += QuoteExecArgument(arg);
    }
    return line;
}

std::string EscapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The cast below keeps UTF-8 bytes: with a signed char they would be negative and be
        // dropped as control characters.
        const char c = value[i];
        if (c == '\\') out += "\\\\";
        else if (c == ' ' && i == 0) out += "\\s";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        else out += c;
    }
    return out;
}

std::string UnescapeValue(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (stored[i] != '\\' || i + 1 == stored.size()) {
            out += stored[i];
            continue;
        }
        switch (stored[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash, so \; stays \; for a reader that splits lists.
        default: out += '\\'; out += stored[i]; break;
        }
    }
    return out;
}

std::string FormatDesktopEntry(const DesktopEntry& e) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=" + e.type + "\n";
    text += "Version=1.0\n";
    text += "Name=" + EscapeValue(e.name) + "\n";
    if (!e.comment.empty()) text += "Comment=" + EscapeValue(e.comment) + "\n";
    // An entry without a program, such as a directory, gets neither Exec nor Terminal.
    if (!e.exec.empty()) {
        // The second layer doubles the backslashes of the first: a$b is quoted as "a\$b" and
        // stored as "a\\$b".
        text += "Exec=" + EscapeValue(ExecLine(e.exec)) + "\n";
        text += "Terminal=false\n";
    }
    if (!e.icon.empty()) text += "Icon=" + EscapeValue(e.icon) + "\n";
    if (!e.categories.empty()) text += "Categories=" + e.categories + "\n";
    if (!e.startupWMClass.empty()) text += "StartupWMClass=" + EscapeValue(e.startupWMClass) + "\n";
    text += std::string(SetupMarkKey) + "=" + EscapeValue(e.name) + "\n";
    return text;
}

std::optional<std::string> ReadEntryKey(std::string_view text, std::string_view key) {
    bool inGroup = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header ends the search range, so a key of the same name in an action
            // group is not taken.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view k = line.substr(0, eq);
        while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
        // The whole key must match, so Name does not find Name[de]. The first match wins.
        if (k != key) continue;
        std::string_view v = line.substr(eq + 1);
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        // Blanks are stripped before unescaping, so a leading blank stored as \s survives.
        return UnescapeValue(v);
    }
    return std::nullopt;
}

}  // namespace setup
