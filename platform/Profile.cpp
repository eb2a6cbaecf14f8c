// The settings file KNOT.INI: case-blind lookups read from disk each time, writes that keep every other line.
#include "platform/Profile.h"
#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// ---------------------------------------------------------------------------------------------
// Text helpers

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The file as lines. Each line keeps its own terminator ("\n", "\r\n", or "" for a last line
// without one), so joining the lines again gives back the file byte for byte.

struct Line {
    std::string text;
    std::string end;
};

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // key value, trimmed
};

ParsedLine Parse(const std::string& text) {
    ParsedLine parsed;
    std::string_view t = Trim(text);
    if (t.empty()) {
        parsed.kind = LineKind::Blank;
    } else if (t.front() == ';' || t.front() == '#') {
        parsed.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        // "[name]"; a header whose "]" is missing still names its section.
        std::string_view inner = t.substr(1);
        std::size_t close = inner.find(']');
        parsed.kind = LineKind::Section;
        parsed.name = Trim(inner.substr(0, close));
    } else if (std::size_t eq = t.find('='); eq != std::string_view::npos) {
        parsed.kind = LineKind::Key;
        parsed.name = Trim(t.substr(0, eq));
        parsed.value = Trim(t.substr(eq + 1));
    }
    return parsed;
}

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        Line line;
        if (nl == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            std::size_t textEnd = nl;
            if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
            line.text = bytes.substr(start, textEnd - start);
            line.end = bytes.substr(textEnd, nl + 1 - textEnd);
            start = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing whole files

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return ReadStatus::Failed;  // a directory named KNOT.INI, an unreadable file, ...
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A regular file reads short only at its end: the settings are read many times a
        // second during a list build, so the read that would return 0 is saved.
        if (static_cast<std::size_t>(got) < sizeof buffer) break;
    }
    ::close(fd);
    return ReadStatus::Ok;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Replaces the file at path by bytes: a temporary file in the same directory is written and
// flushed to disk, then renamed over the old one, so readers see either the old or the new file.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, const struct stat* old) {
    const std::string directory = DirectoryOf(path);
    // Private to the user, as the XDG rules ask.
    if (!MakeDirectories(directory, 0700)) return false;

    std::string temp;
    int fd = -1;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = directory + "/.KNOT.INI." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    if (old != nullptr) (void)::fchmod(fd, old->st_mode & 07777);  // keep the old file's permissions
    ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// The file a write must replace: the target of KNOT.INI when that is a symbolic link, so the
// link stays in place.
std::string WriteTarget(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

bool HasAny(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

}  // namespace

std::string ProfilePath() {
    std::string base;
    // A relative XDG_CONFIG_HOME is not valid and is ignored, as for an unset one.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        base = config;
    } else {
        base = HomeDirectory() + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/knot/KNOT.INI";
}

std::string ReadProfileText(std::string_view section, std::string_view key, std::string_view def,
                            std::size_t maxLength) {
    std::string result(def);
    std::string bytes;
    if (!key.empty() && ReadWholeFile(ProfilePath(), bytes) == ReadStatus::Ok) {
        bool inSection = false;
        for (const Line& line : SplitLines(bytes)) {
            ParsedLine parsed = Parse(line.text);
            if (parsed.kind == LineKind::Section) {
                inSection = SameNoCase(parsed.name, section);
            } else if (inSection && parsed.kind == LineKind::Key && SameNoCase(parsed.name, key)) {
                result = std::string(parsed.value);
                break;
            }
        }
    }
    // A value is a text: it ends at a NUL byte, and at maxLength characters.
    if (std::size_t nul = result.find('\0'); nul != std::string::npos) result.resize(nul);
    if (result.size() > maxLength) result.resize(maxLength);
    return result;
}

int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

int ReadProfileNumber(std::string_view section, std::string_view key, std::string_view def) {
    return LeadingNumber(ReadProfileText(section, key, def));
}

bool WriteProfileText(std::string_view section, std::string_view key, std::string_view value) {
    // Texts that could not be read back as the same section, key and value are refused rather
    // than written into the file as extra lines.
    using namespace std::string_view_literals;
    const std::string_view lineBreaks("\r\n\0"sv);
    if (Trim(section) != section || HasAny(section, lineBreaks) || HasAny(section, "[]")) return false;
    if (key.empty() || Trim(key) != key || HasAny(key, lineBreaks) || HasAny(key, "=") ||
        key.front() == '[' || key.front() == ';' || key.front() == '#')
        return false;
    if (HasAny(value, lineBreaks)) return false;

    const std::string path = WriteTarget(ProfilePath());
    std::string bytes;
    struct stat oldStat{};
    bool hadFile = false;
    switch (ReadWholeFile(path, bytes)) {
        case ReadStatus::Failed: return false;  // never overwrite a file we could not read
        case ReadStatus::Missing: break;
        case ReadStatus::Ok: hadFile = ::stat(path.c_str(), &oldStat) == 0; break;
    }

    std::vector<Line> lines = SplitLines(bytes);
    std::string newline = "\n";
    for (const Line& line : lines)
        if (!line.end.empty()) {
            newline = line.end;  // new lines follow the file's own line ends
            break;
        }
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    // The first occurrence of the key in a matching section is changed in place; failing that,
    // the key goes after the last non-blank line of the first matching section.
    bool inSection = false;
    bool inFirstSection = false;
    std::size_t firstSectionEnd = std::string::npos;  // insertion point in the first matching section
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == LineKind::Section) {
            inSection = SameNoCase(parsed.name, section);
            inFirstSection = inSection && firstSectionEnd == std::string::npos;
            if (inFirstSection) firstSectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (parsed.kind == LineKind::Key && SameNoCase(parsed.name, key)) {
            // Keep the line's own spelling of the key and its spacing around "=".
            std::string& text = lines[i].text;
            std::size_t valueStart = text.find('=') + 1;
            while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t')) ++valueStart;
            text = text.substr(0, valueStart) + std::string(value);
            done = true;
        } else if (inFirstSection && parsed.kind != LineKind::Blank) {
            firstSectionEnd = i + 1;
        }
    }

    if (!done) {
        std::vector<Line> added;
        std::size_t at;
        if (firstSectionEnd != std::string::npos) {
            at = firstSectionEnd;
            added.push_back({keyLine, newline});
        } else {
            at = lines.size();
            added.push_back({"[" + std::string(section) + "]", newline});
            added.push_back({keyLine, newline});
        }
        if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = newline;  // no final newline before
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }

    return ReplaceFileAtomically(path, JoinLines(lines), hadFile ? &oldStat : nullptr);
}

bool DeleteProfileFile() {
    const std::string path = ProfilePath();
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

}  // namespace platform
