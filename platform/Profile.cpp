// The settings file KNOT.INI: case-blind lookups served from the file as last read, locked writes that keep every other line.
#include "platform/Profile.h"

#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// ---------------------------------------------------------------------------------------------
// Text helpers

// The blanks around names and values; a line feed ends the line.
constexpr std::string_view Blanks = " \t\r\v\f";

bool IsBlank(char c) { return Blanks.find(c) != std::string_view::npos; }

std::string_view Trim(std::string_view text) { return TrimView(text, Blanks, Blanks); }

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

// A settings file larger than this is not a settings file: it is refused as unreadable (and so
// never overwritten), rather than read whole into memory.
constexpr std::size_t MaxProfileSize = 1u << 20;

enum class ReadStatus { Ok, Missing, Failed };

// What identifies one version of the file: a change in place or a replacement changes one of
// these (the times to the nanosecond, where the file system keeps them).
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified{};
    struct timespec changed{};
    friend bool operator==(const FileVersion& a, const FileVersion& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    }
};

FileVersion VersionOf(const struct stat& st) {
    return FileVersion{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Reads the whole file. Only a regular file of at most MaxProfileSize bytes is read: the file
// is opened without blocking (a FIFO or a device in its place would otherwise hang or never
// end) and checked after opening. version tells which version of the file was read.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, FileVersion* version = nullptr) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > MaxProfileSize) {
        ::close(fd);
        return ReadStatus::Failed;  // a directory, a FIFO, a device, a huge file, ...
    }
    if (version) *version = VersionOf(st);
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more: the file may have grown
    std::size_t have = 0;
    for (;;) {
        ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return ReadStatus::Failed;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
        if (have > MaxProfileSize) {
            ::close(fd);
            bytes.clear();
            return ReadStatus::Failed;
        }
        if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    bytes.resize(have);
    return ReadStatus::Ok;
}

// ---------------------------------------------------------------------------------------------
// The settings as last read, served from memory while the file is unchanged

// A file changed within this time of its reading may change again with the same size and time
// stamp (time stamps are coarse), so such a reading is not trusted: the next lookup reads again.
constexpr long long SettledNanoseconds = 100'000'000;

long long Nanoseconds(const struct timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

std::string FoldedKey(std::string_view section, std::string_view key) {
    return LowerAscii(section) + '\n' + LowerAscii(key);
}

struct SettingsCache {
    std::string path;
    bool present = false;      // the file existed and was read
    bool trusted = false;      // the reading may be reused while the file's version is the same
    bool once = false;         // read once for this run: reused without looking at the file
    FileVersion version;
    // The value of each key by section and key, folded to lower case: the first line for it in
    // any section of that name, as a lookup through the lines finds it.
    std::unordered_map<std::string, std::string> values;
};

SettingsCache& Cache() {
    static SettingsCache cache;
    return cache;
}

// Whether the settings are read once for the rest of this run (ReadProfileOnce).
bool readOnce = false;

void IndexSettings(const std::string& bytes, SettingsCache& cache) {
    std::string section;
    bool inSection = false;
    for (const Line& line : SplitLines(bytes)) {
        ParsedLine parsed = Parse(line.text);
        if (parsed.kind == LineKind::Section) {
            section = std::string(parsed.name);
            inSection = true;
        } else if (inSection && parsed.kind == LineKind::Key) {
            cache.values.try_emplace(FoldedKey(section, parsed.name), parsed.value);
        }
    }
}

// The settings of the file at path, read again unless the file is the version last read.
const SettingsCache& CurrentSettings(const std::string& path) {
    SettingsCache& cache = Cache();
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (cache.trusted && cache.path == path) {
        if (!exists && !cache.present && (errno == ENOENT || errno == ENOTDIR)) return cache;
        if (exists && cache.present && VersionOf(st) == cache.version) return cache;
    }
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    cache = SettingsCache{};
    cache.path = path;
    std::string bytes;
    FileVersion version;
    const ReadStatus status = ReadWholeFile(path, bytes, &version);
    if (status == ReadStatus::Ok) {
        cache.present = true;
        cache.version = version;
        IndexSettings(bytes, cache);
        cache.trusted = Nanoseconds(version.modified) + SettledNanoseconds < Nanoseconds(now) &&
                        Nanoseconds(version.changed) + SettledNanoseconds < Nanoseconds(now);
    } else {
        // A missing file is known missing; an unreadable one is looked at again each time.
        cache.trusted = status == ReadStatus::Missing;
    }
    cache.once = readOnce;
    return cache;
}

void ForgetSettings() { Cache() = SettingsCache{}; }

const ProcessStateReset readOnceReset(
    "settings file",
    [] {
        readOnce = false;
        ForgetSettings();
    },
    [] { return std::string(readOnce ? "read once" : "read at every use"); });

// The file a write must replace: the file a symbolic link in place of KNOT.INI names (followed
// through further links, and also when it does not exist yet), so the link stays in place.
std::string WriteTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(4096, '\0');
        const ssize_t got = ::readlink(current.c_str(), target.data(), target.size());
        if (got <= 0 || static_cast<std::size_t>(got) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(got));
        current = target.front() == '/' ? target : DirectoryOf(current) + "/" + target;
    }
    return {};  // a loop of links
}

// Whether an existing file at path may be replaced: the user has not made it read-only (no
// write permission at all), and this process may write it.
bool MayReplace(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// A lock file beside the settings file, held around each read-modify-replace, so two writers
// never both start from the same old file. It is removed by its holder before the lock is let
// go; a writer that then gets the lock on the removed file sees that the name no longer leads
// to it and tries again with a new one.
class SettingsWriteLock {
public:
    explicit SettingsWriteLock(std::string path) : path_(std::move(path)) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMilliseconds);
        do {
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0) return;
            lock_ = std::make_unique<ByteLock>(fd_);
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   deadline - std::chrono::steady_clock::now())
                                                   .count());
            // Locked, and still the lock file (not one its holder removed meanwhile).
            if (lock_->LockWithin(std::max(left, 0)) && IsFileAt(fd_, path_)) return;
            lock_.reset();
            ::close(fd_);
            fd_ = -1;
        } while (std::chrono::steady_clock::now() < deadline);
    }
    ~SettingsWriteLock() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        lock_.reset();
        ::close(fd_);
    }
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<ByteLock> lock_;
};

bool HasAny(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

// Whether a section, key and value can be written and read back as the same three: texts that
// could not are refused rather than written into the file as extra lines.
bool WritableSetting(std::string_view section, std::string_view key, std::string_view value) {
    using namespace std::string_view_literals;
    const std::string_view lineBreaks("\r\n\0"sv);
    if (Trim(section) != section || HasAny(section, lineBreaks) || HasAny(section, "[]")) return false;
    if (key.empty() || Trim(key) != key || HasAny(key, lineBreaks) || HasAny(key, "=") ||
        key.front() == '[' || key.front() == ';' || key.front() == '#')
        return false;
    return !HasAny(value, lineBreaks);
}

// The file a write replaces, its directory made when it is KNOT.INI itself; empty when there is
// none to write. Only a regular file is replaced: nothing is made beside a device, a FIFO or a
// directory.
std::string ReadyWriteTarget() {
    const std::string profilePath = ProfilePath();
    const std::string path = WriteTarget(profilePath);
    if (path.empty()) return {};
    if (path == profilePath && !MakeDirectories(DirectoryOf(path), 0700)) return {};
    TreatFileSizeLimitAsWriteError();
    struct stat target{};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return {};
    return path;
}

// The line end new lines get: the file's own first one, else "\n".
std::string NewlineOf(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.end.empty()) return line.end;
    return "\n";
}

// Puts a new key line at sectionEnd, the insertion point in the first matching section, or
// (npos: no such section) into a new section at the end.
void InsertKeyLine(std::vector<Line>& lines, std::size_t sectionEnd, std::string_view section,
                   const std::string& keyLine) {
    const std::string newline = NewlineOf(lines);  // new lines follow the file's own line ends
    std::vector<Line> added;
    std::size_t at = sectionEnd;
    if (at == std::string::npos) {
        at = lines.size();
        added.push_back({"[" + std::string(section) + "]", newline});
    }
    added.push_back({keyLine, newline});
    if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = newline;  // no final newline before
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

// Sets the key in the lines. The first occurrence of the key in a matching section is changed
// in place, keeping the line's own spelling of the key and its spacing around "="; failing
// that, the key goes after the last non-blank line of the first matching section, or into a new
// section at the end.
void SetKeyLine(std::vector<Line>& lines, std::string_view section, std::string_view key, std::string_view value) {
    bool inSection = false;
    bool inFirstSection = false;
    std::size_t firstSectionEnd = std::string::npos;  // insertion point in the first matching section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == LineKind::Section) {
            inSection = SameNoCase(parsed.name, section);
            inFirstSection = inSection && firstSectionEnd == std::string::npos;
            if (inFirstSection) firstSectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (parsed.kind == LineKind::Key && SameNoCase(parsed.name, key)) {
            std::string& text = lines[i].text;
            std::size_t valueStart = text.find('=') + 1;
            while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t')) ++valueStart;
            text = text.substr(0, valueStart) + std::string(value);
            return;
        }
        if (inFirstSection && parsed.kind != LineKind::Blank) firstSectionEnd = i + 1;
    }
    InsertKeyLine(lines, firstSectionEnd, section, std::string(key) + "=" + std::string(value));
}
// A new file gets the permissions a new file would (0666 less the umask); a replaced one keeps
// its own.
unsigned ModeOfReplacement(bool hadFile, const struct stat& old) {
    return hadFile ? old.st_mode & 07777 : NewFileMode();
}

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

void ReadProfileOnce() {
    readOnce = true;
    ForgetSettings();
}

std::string ReadProfileText(std::string_view section, std::string_view key, std::string_view def,
                            std::size_t maxLength) {
    std::string result(def);
    if (!key.empty()) {
        const SettingsCache& settings = Cache().once ? Cache() : CurrentSettings(ProfilePath());
        if (auto found = settings.values.find(FoldedKey(section, key)); found != settings.values.end())
            result = found->second;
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
    return WriteProfileTexts({{section, key, value}});
}

bool WriteProfileTexts(const std::vector<ProfileEntry>& entries) {
    for (const ProfileEntry& e : entries)
        if (!WritableSetting(e.section, e.key, e.value)) return false;
    const std::string path = ReadyWriteTarget();
    if (path.empty()) return false;

    // Read, change and replace under the lock, reading the file afresh once it is held.
    SettingsWriteLock lock(path + ".lock");
    if (!lock.held()) return false;
    ForgetSettings();
    std::string bytes;
    struct stat oldStat{};
    bool hadFile = false;
    switch (ReadWholeFile(path, bytes)) {
        case ReadStatus::Failed: return false;  // never overwrite a file we could not read
        case ReadStatus::Missing: break;
        case ReadStatus::Ok: hadFile = ::stat(path.c_str(), &oldStat) == 0; break;
    }
    if (hadFile && !MayReplace(path)) return false;  // a read-only file stays as it is

    std::vector<Line> lines = SplitLines(bytes);
    for (const ProfileEntry& e : entries) SetKeyLine(lines, e.section, e.key, e.value);
    return ReplaceFile(path, JoinLines(lines), ModeOfReplacement(hadFile, oldStat));
}

bool DeleteProfileFile() {
    const std::string path = ProfilePath();
    ForgetSettings();
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

}  // namespace platform
