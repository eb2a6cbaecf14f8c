// The installer's steps: the installation directory, copying, program groups and uninstalling.
#include "setup/SetupSteps.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "setup/GroupCommand.h"
#include "setup/GroupManager.h"
#include "setup/InstallManifest.h"
#include "setup/SetupSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

std::vector<std::string> Pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string CurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// The real path of an existing directory, or the text itself when it cannot be resolved.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return WithoutTrailingSlash(path);
    std::string out(real);
    std::free(real);
    return out;
}

bool IsRootOrHome(const std::string& path) {
    const std::string real = RealPath(path);
    const std::string home = platform::HomeDirectory();
    return real == "/" || (!home.empty() && real == RealPath(home));
}

bool HasUnsafeCharacter(std::string_view text) {
    for (char c : text)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string GroupCommandText(std::string_view verb, const std::vector<std::string>& args) {
    std::string text = "[" + std::string(verb) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += QuoteGroupArgument(args[i]);
    }
    return text + " )]";
}

std::vector<std::string> SendCommands(const std::vector<std::string>& texts) {
    GroupManager manager;
    for (const std::string& dir : {manager.dirs().autostart, manager.dirs().directories, manager.dirs().mergedMenus})
        RemoveLeftovers(dir);
    for (const std::string& text : texts) {
        // A group's own folder may hold leftovers of a killed write too.
        for (const GroupCommand& command : ParseGroupCommands(text))
            if (command.verb == GroupVerb::CreateGroup || command.verb == GroupVerb::DeleteGroup)
                RemoveLeftovers(manager.GroupFolder(command.args[0]));
        manager.Execute(text);
    }
    return manager.refusedEntries();
}

// Whether name, in any case, is one of the (upper-case) names listed.
template <std::size_t N>
bool IsListedName(std::string_view name, const std::array<std::string_view, N>& listed) {
    return std::find(listed.begin(), listed.end(), platform::UpperAscii(name)) != listed.end();
}

bool IsDistributionName(std::string_view name) { return IsListedName(name, DistributionFiles); }
bool IsEventsListName(std::string_view name) { return IsListedName(name, EventsListFiles); }

// The names of the directory's entries, sorted.
std::vector<std::string> EntryNames(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

std::string SourceDirectory() { return WithoutTrailingSlash(platform::ExecutableDirectory()); }

bool IsKeptDataFile(std::string_view name) {
    const std::string upper = platform::UpperAscii(name);
    for (std::string_view kept : {"KNOTAN", "KNOTQ", "HOLIDAY"})
        if (upper.find(kept) != std::string::npos) return true;
    return false;
}

std::optional<std::string> MakeInstallDir(std::string_view typed, std::vector<std::string>* madeOut) {
    if (HasUnsafeCharacter(typed)) return std::nullopt;
    std::vector<std::string> made;
    const auto refuse = [&made]() -> std::optional<std::string> {
        RemoveMadeDirectories(made);
        return std::nullopt;
    };
    std::string built;
    std::string_view rest = typed;
    if (!typed.empty() && typed.front() == '/') {
        built = "";
    } else if (typed.size() >= 2 && typed[1] == ':' &&
               ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'))) {
        // Only drive C: exists: the home directory.
        if (platform::ResolvePath(typed.substr(0, 2)).empty()) return std::nullopt;
        built = WithoutTrailingSlash(platform::HomeDirectory());
        if (built == "/") built.clear();
        rest = typed.substr(2);
    } else {
        built = CurrentDirectory();
        if (built.empty()) return std::nullopt;
        if (built == "/") built.clear();
    }
    const std::vector<std::string> pieces = Pieces(rest);
    if (std::find(pieces.begin(), pieces.end(), "..") != pieces.end()) return std::nullopt;
    for (const std::string& piece : pieces) {
        if (piece == ".") continue;
        built = platform::ResolvePath(built + "/" + piece);
        if (built.empty() || built.size() > MaxInstallDirLength) return refuse();
        if (::mkdir(built.c_str(), 0755) == 0) made.push_back(built);  // existing directories pass
    }
    built = WithoutTrailingSlash(built.empty() ? std::string("/") : built);
    if (built.size() > MaxInstallDirLength || IsRootOrHome(built)) return refuse();
    if (::chdir(built.c_str()) != 0) return refuse();
    if (madeOut != nullptr) *madeOut = made;
    return built;
}

void RemoveMadeDirectories(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

void RemoveLeftovers(const std::string& directory) { platform::RemoveStaleReplacements(directory); }

bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int ProgressPercent(int done) { return done * 100 / static_cast<int>(DistributionFiles.size()); }

std::vector<std::string> ProgramGroupCommands(const std::string& dir, AutostartMode mode) {
    const std::string exe = dir + "\\KNOT.EXE";
    std::vector<std::string> texts;
    if (mode != AutostartMode::NoAutostart) {
        texts.push_back("[creategroup(Startup)]");
        texts.push_back("[DeleteItem(Knot!)]");
        texts.push_back(GroupCommandText("AddItem", {mode == AutostartMode::OnceADay ? exe + " ONCE" : exe, "Knot!"}));
        // The notifier beside the window: the day's events and each appointment's reminder.
        texts.push_back("[DeleteItem(Knot! Reminders)]");
        texts.push_back(GroupCommandText("AddItem", {exe + " --notify", "Knot! Reminders"}));
    }
    texts.push_back("[creategroup(Knot!, knot)]");
    texts.push_back("[DeleteItem(Knot!)]");
    texts.push_back(GroupCommandText("AddItem", {exe, "Knot!"}));
    texts.push_back("[DeleteItem(Read Me)]");
    texts.push_back(GroupCommandText("AddItem", {"NOTEPAD.EXE " + dir + "\\README.DOC", "Read Me", dir + "\\KNOTRM.ICO"}));
    texts.push_back("[DeleteItem(Using KNOT!)]");
    texts.push_back(GroupCommandText("AddItem", {dir + "\\KNOT.HLP", "Using KNOT!", dir + "\\KNOTHLP.ICO"}));
    return texts;
}

std::vector<std::string> RemoveGroupCommands() {
    return {"[showgroup(Startup,1)]", "[DeleteItem(Knot!)]", "[DeleteItem(Knot! Reminders)]", "[showgroup(Startup,6)]",
            "[DeleteGroup(Knot!)]"};
}

std::string RemoveFromWriteError() {
    return "Can not write " + platform::ProfilePath() +
           ": without the installation directory noted there, Setup can not uninstall Knot! Keepmind! later.";
}

std::vector<std::string> MakeProgramGroups(const std::string& installDir, AutostartMode mode) {
    return SendCommands(ProgramGroupCommands(installDir, mode));
}

void RemoveProgramGroups() { SendCommands(RemoveGroupCommands()); }

std::string ForeignEntriesText(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    const bool one = paths.size() == 1;
    return "Setup did not write " + NameList(paths) + (one ? ", so it left that entry as it was" : ", so it left those entries as they were") +
           "; the desktop goes on using " + (one ? "it instead of Setup's entry. Remove it" : "them instead of Setup's entries. Remove them") +
           " and run Setup again to get Setup's " + (one ? "entry." : "entries.");
}

std::optional<std::string> RemoveFromRefusal(std::string_view directory) {
    if (directory.empty()) return std::string();
    const std::string text(directory);
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(text));
    bool dotdot = false;
    for (const std::string& piece : Pieces(text))
        if (piece == "..") dotdot = true;
    if (path.empty() || path.front() != '/' || dotdot || IsRootOrHome(path))
        return "Setup removes the files of Knot! only from the directory it installed them in; it will not "
               "remove files from " + text + ".";
    return std::nullopt;
}

std::string RemoveInstallDir(const std::string& directory, const std::vector<std::string>& named) {
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(directory));
    if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return {};
    std::vector<std::string> files;
    bool otherThanNamed = false;
    for (const std::string& name : EntryNames(path)) {
        struct stat st{};
        const bool isNamed = std::find(named.begin(), named.end(), name) != named.end();
        if (!isNamed) otherThanNamed = true;
        if (!isNamed && ::lstat((path + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(name);
    }
    if (!otherThanNamed) return {};
    if (files.empty()) return "Can not remove subdirectory " + directory + "!";
    return "Can not remove subdirectory " + directory + " because it contains files, including " + files.front() + ".";
}

UninstallResult UninstallFiles(const EventsQuestion& askRemoveEvents) {
    UninstallResult result;
    result.directory = RemoveFrom.Text();
    if (auto refusal = RemoveFromRefusal(result.directory)) {
        result.kind = refusal->empty() ? UninstallResult::Kind::NotInstalled : UninstallResult::Kind::Refused;
        result.message = *refusal;
        return result;
    }
    const std::string dir = WithoutTrailingSlash(platform::ResolvePath(result.directory));
    RemoveLeftovers(dir);
    const std::optional<InstallManifest> manifest = InstallManifest::Read(dir);
    struct stat dirStat{};
    result.noRecord = !manifest && ::stat(dir.c_str(), &dirStat) == 0;
    const std::vector<std::string> names = EntryNames(dir);
    std::vector<std::string> events;
    for (const std::string& name : names)
        if (IsEventsListName(name)) events.push_back(name);
    bool removeEvents = false;
    if (manifest && !events.empty() && askRemoveEvents) {
        const bool one = events.size() == 1;
        removeEvents = askRemoveEvents("Delete your events list " + NameList(events) + " in " + result.directory +
                                       " too? " + (one ? "It holds" : "They hold") +
                                       " every event you entered. Answer No to keep " + (one ? "it." : "them."));
    }
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        if (IsEventsListName(name) && manifest) {
            if (removeEvents && ::unlink(path.c_str()) == 0) continue;
            result.eventsKept.push_back(name);
        } else if (IsDistributionName(name)) {
            if (manifest && manifest->HoldsCopy(dir, name) && ::unlink(path.c_str()) == 0) continue;
            result.kept.push_back(name);
        }
    }
    if (manifest) ::unlink((dir + "/" + std::string(ManifestName)).c_str());
    RemoveProgramGroups();
    platform::DeleteProfileFile();
    // The settings directory goes too when nothing else is in it.
    const std::string settingsDir = platform::DirectoryOf(platform::ProfilePath());
    RemoveLeftovers(settingsDir);
    ::rmdir(settingsDir.c_str());
    result.kind = UninstallResult::Kind::Done;
    std::vector<std::string> named = result.kept;
    named.insert(named.end(), result.eventsKept.begin(), result.eventsKept.end());
    result.message = RemoveInstallDir(result.directory, named);
    return result;
}

std::string KeptText(const UninstallResult& result) {
    std::string text;
    const auto add = [&text](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
    if (result.noRecord) {
        add("Setup has no record of installing files in " + result.directory + ", so it removed none there" +
            (result.kept.empty() ? "." : "; it kept " + NameList(result.kept) + "."));
    } else if (!result.kept.empty()) {
        add("Setup did not write " + NameList(result.kept) + " in " + result.directory +
            " as " + (result.kept.size() == 1 ? "it is" : "they are") + " now, so it kept " +
            (result.kept.size() == 1 ? "it." : "them."));
    }
    if (!result.eventsKept.empty())
        add("Your events list " + NameList(result.eventsKept) + " is kept in " + result.directory + ".");
    return text;
}

}  // namespace setup
