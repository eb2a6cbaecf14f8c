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

#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

// Does the file system and menu work of installing and uninstalling. MakeInstallDir turns a typed
// name into a directory, checks on the way down that no other user could change what is put there,
// and makes it current; once the files are in place, MakeProgramGroups builds group commands as
// text and SendCommands runs them through a GroupManager. UninstallFiles goes the other way: it
// takes the directory from the RemoveFrom setting, deletes the files that the manifest there
// confirms, then removes the groups, the settings and the emptied directory. The helpers that end
// in Reason return the objection as text, and an empty string when there is none.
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

// Stops at one character, so "/" stays "/", while "/opt/knot//" becomes "/opt/knot".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Returns an empty string on failure, for instance when the current directory has been deleted;
// callers must test for it.
std::string CurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    // Cuts the buffer at the terminating zero. Otherwise the string would keep its PATH_MAX length
    // and never compare equal to "/".
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// The real path of an existing directory, or the text itself when it cannot be resolved.
std::string RealPath(const std::string& path) {
    // With a null second argument realpath allocates the result, which has to be freed here after
    // copying.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return WithoutTrailingSlash(path);
    std::string out(real);
    std::free(real);
    return out;
}

// Compares real paths, so a symbolic link to the home directory counts as the home directory.
// Installing and uninstalling both rely on this to stay out of these two places.
bool IsRootOrHome(const std::string& path) {
    const std::string real = RealPath(path);
    const std::string home = platform::HomeDirectory();
    return real == "/" || (!home.empty() && real == RealPath(home));
}

// What is wrong with a typed name's characters, or empty: a double quote would end the quoted
// paths of the menu entries, and control characters (a line break above all) would split them.
std::string UnsafeCharacterReason(std::string_view text) {
    for (char c : text) {
        if (c == '"') return "its name holds a double quote (\"), which a folder name for Knot! can not hold";
        if (c == '\n' || c == '\r') return "its name holds a line break, which a folder name for Knot! can not hold";
        // The cast matters where char is signed: the bytes of a UTF-8 letter such as 0xC3 would be
        // negative, thus below 0x20, and accented folder names would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "its name holds a control character (such as a tab), which a folder name for Knot! can not hold";
    }
    return {};
}

// An owner without an account entry is shown by number, such as "user 1234".
std::string UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return "user " + std::string(pw->pw_name);
    return "user " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid); gr && gr->gr_name) return "group " + std::string(gr->gr_name);
    return "group " + std::to_string(gid);
}

// Whether the group is the user's own private one (named after the user, the user's primary
// group, no other member listed), whose write permission gives nobody else anything.
bool IsPrivateGroup(gid_t gid) {
    if (gid != ::getegid()) return false;
    const passwd* pw = ::getpwuid(::geteuid());
    const group* gr = ::getgrgid(gid);
    // A failed lookup of the user or the group gives false, so a group that can not be identified
    // is treated as shared.
    return pw && gr && pw->pw_name && gr->gr_name && std::string_view(pw->pw_name) == gr->gr_name &&
           (gr->gr_mem == nullptr || gr->gr_mem[0] == nullptr);
}

// The mask drops the file type bits: a directory's st_mode of 040775 prints as "0775", and a
// sticky 041777 as "1777".
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why the symbolic link `path` could be turned elsewhere by another user (it is theirs), or empty
// when it is no link or one of the user's or root's.
std::string LinkOwnerReason(const std::string& path) {
    struct stat st{};
    // lstat looks at the link itself; stat would report the owner of its target. A path that does
    // not exist gives no objection.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    if (st.st_uid == ::geteuid() || st.st_uid == 0) return {};
    return path + " is a symbolic link that belongs to " + UserName(st.st_uid);
}

// Why another user could change what is installed through the directory `path` (a directory on
// the way to the installation directory, or that directory itself when `last`), or empty when
// nobody but the user (and root) can. A path that does not exist yet is made by setup itself.
std::string SharedDirectoryReason(const std::string& path, bool last) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return {};
    const uid_t me = ::geteuid();
    const auto trusted = [me](uid_t owner) { return owner == me || owner == 0; };
    if (S_ISLNK(st.st_mode)) {
        if (std::string why = LinkOwnerReason(path); !why.empty()) return why;
        // The link's owner is acceptable, so st is refilled with the target, and the checks below
        // judge the directory the link leads to.
        if (::stat(path.c_str(), &st) != 0) return {};
    }
    if (!S_ISDIR(st.st_mode)) return {};
    // Directories on the way may belong to root, as "/" and "/home" usually do, but the
    // installation directory itself must be the user's own.
    if (last ? st.st_uid != me : !trusted(st.st_uid)) return path + " belongs to " + UserName(st.st_uid);
    // In a sticky directory other users can add entries but not rename or delete those of someone
    // else. That is enough on the way, so /tmp with mode 1777 passes there, but not for the
    // installation directory, where even an added file matters.
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    if ((st.st_mode & S_IWOTH) && (last || !sticky))
        return path + " can be written by every user (mode " + ModeText(st.st_mode) + ")";
    // A directory of mode 0775 passes when its group is the user's private one, and is refused
    // when the group is shared.
    if ((st.st_mode & S_IWGRP) && (last || !sticky) && !IsPrivateGroup(st.st_gid))
        return path + " can be written by the members of " + GroupName(st.st_gid) + " (mode " + ModeText(st.st_mode) +
               ")";
    return {};
}

// The first directory from the root down to `path` (all of them, by their real places) through
// which another user could change what is installed, with why; empty when there is none.
// `installDir`: path is the installation directory itself, not one on the way to it.
std::string SharedPathReason(const std::string& path, bool installDir) {
    const std::string real = RealPath(path);
    // The root is checked on its own because the loop below starts searching after the first slash
    // and never yields "/".
    if (std::string why = SharedDirectoryReason("/", installDir && real == "/"); !why.empty()) return why;
    if (real == "/") return {};
    // Each slash ends one prefix: "/home/u/knot" is checked as "/home", then "/home/u", and last,
    // when find returns npos, as the whole path. Only that last one can be held to the stricter
    // rules for the installation directory.
    for (std::size_t at = real.find('/', 1); ; at = real.find('/', at + 1)) {
        const bool last = at == std::string::npos;
        if (std::string why = SharedDirectoryReason(last ? real : real.substr(0, at), last && installDir); !why.empty())
            return why;
        if (last) break;
    }
    return {};
}

// Arguments a and b with the verb AddItem give "[AddItem(a, b )]", where each argument has first
// gone through QuoteGroupArgument.
std::string GroupCommandText(std::string_view verb, const std::vector<std::string>& args) {
    std::string text = "[" + std::string(verb) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += QuoteGroupArgument(args[i]);
    }
    return text + " )]";
}

// Runs all texts in order through one manager. The item commands name no group, so they depend on
// the group command before them and must not be reordered or split over several managers. Returns
// the entries that the manager refused.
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
    // Only the name is converted to upper case, so the listed names must be upper case already, or
    // they would never match.
    return std::find(listed.begin(), listed.end(), platform::UpperAscii(name)) != listed.end();
}

bool IsDistributionName(std::string_view name) { return IsListedName(name, DistributionFiles); }
bool IsEventsListName(std::string_view name) { return IsListedName(name, EventsListFiles); }

// The names of the directory's entries, sorted.
std::vector<std::string> EntryNames(const std::string& directory) {
    // A directory that can not be opened gives an empty list, the same as an empty one.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // readdir gives no fixed order; sorting keeps the questions and messages built from these
    // names the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    // Three names give "A, B and C", two give "A and B", and one stands alone.
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

std::string SourceDirectory() { return WithoutTrailingSlash(platform::ExecutableDirectory()); }

// Looks for the kept words anywhere in the name and in any case, so "knotan.dbf" matches and so
// does "MYHOLIDAY.TXT".
bool IsKeptDataFile(std::string_view name) {
    const std::string upper = platform::UpperAscii(name);
    for (std::string_view kept : {"KNOTAN", "KNOTQ", "HOLIDAY"})
        if (upper.find(kept) != std::string::npos) return true;
    return false;
}

// Builds the path one piece at a time, checking before each mkdir, and returns the absolute path.
// On success the directory is also the process's current one; on a refusal the directories made so
// far are removed again and madeOut is left untouched.
std::optional<std::string> MakeInstallDir(std::string_view typed, std::vector<std::string>* madeOut,
                                          InstallDirRefusal* refusal) {
    std::vector<std::string> made;
    // Every refusal goes through here, so none can leave new directories behind. notMade is true
    // when the place could not be found, made or entered, and false when the name or the place
    // itself is not acceptable.
    const auto refuse = [&made, refusal](std::string reason, bool notMade = false) -> std::optional<std::string> {
        RemoveMadeDirectories(made);
        if (refusal) *refusal = InstallDirRefusal{std::move(reason), notMade};
        return std::nullopt;
    };
    if (std::string why = UnsafeCharacterReason(typed); !why.empty()) return refuse(why);
    std::string built;
    std::string_view rest = typed;
    if (!typed.empty() && typed.front() == '/') {
        // An empty string stands for the root while building, so that adding "/" and a piece gives
        // "/opt" and not "//opt". The other two branches turn "/" into an empty string for the
        // same reason.
        built = "";
    } else if (typed.size() >= 2 && typed[1] == ':' &&
               ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'))) {
        // Only drive C: exists: the home directory.
        if (platform::ResolvePath(typed.substr(0, 2)).empty())
            return refuse("there is no drive " + std::string(typed.substr(0, 2)) + " (C: stands for your home directory)",
                          true);
        // With the home directory /home/u, "C:\APPS\KNOT" starts from "/home/u" and leaves the
        // pieces APPS and KNOT to be added.
        built = WithoutTrailingSlash(platform::HomeDirectory());
        if (built == "/") built.clear();
        rest = typed.substr(2);
    } else {
        built = CurrentDirectory();
        if (built.empty()) return refuse("the current directory can not be found", true);
        if (built == "/") built.clear();
    }
    const std::vector<std::string> pieces = Pieces(rest);
    // Refused before anything is made. Only a piece that is exactly ".." counts; a name such as
    // "a..b" passes.
    if (std::find(pieces.begin(), pieces.end(), "..") != pieces.end())
        return refuse("its name holds \"..\"; type the folder's path without it");
    const std::string tooLong = "its path is longer than " + std::to_string(MaxInstallDirLength) + " characters";
    for (const std::string& piece : pieces) {
        if (piece == ".") continue;
        // Nothing is made inside a directory others could change it in.
        if (std::string why = SharedPathReason(built.empty() ? "/" : built, false); !why.empty()) return refuse(why);
        // From here on the path as ResolvePath returns it is checked, made and returned, not the
        // typed spelling. Its length and link owner are tested before mkdir, so a refused piece is
        // never created.
        const std::string next = platform::ResolvePath(built + "/" + piece);
        if (next.empty()) return refuse(built + "/" + piece + " can not be made", true);
        if (next.size() > MaxInstallDirLength) return refuse(tooLong);
        if (std::string why = LinkOwnerReason(next); !why.empty()) return refuse(why);
        built = next;
        // Only directories that mkdir really created are noted, so cleaning up can not touch one
        // that was there before. Other failures, such as a missing permission, are not tested
        // here; they show up at chdir below.
        if (::mkdir(built.c_str(), 0755) == 0) made.push_back(built);  // existing directories pass
    }
    // A name without usable pieces, such as "/" or "C:", skips the loop, so the checks from here
    // on are the only ones it meets: "/" leaves built empty, becomes "/" again and is refused as
    // the root.
    built = WithoutTrailingSlash(built.empty() ? std::string("/") : built);
    if (built.size() > MaxInstallDirLength) return refuse(tooLong);
    if (RealPath(built) == "/") return refuse("it is the root directory");
    if (IsRootOrHome(built)) return refuse("it is your home directory");
    // The loop checked the directories on the way; this pass applies the stricter rules to the
    // installation directory itself.
    if (std::string why = SharedPathReason(built, true); !why.empty()) return refuse(why);
    // The last test, so a refused name never changes the current directory. It also proves that
    // the directory exists and can be entered.
    if (::chdir(built.c_str()) != 0)
        return refuse(built + " can not be made or entered (" + std::string(std::strerror(errno)) + ")", true);
    if (madeOut != nullptr) *madeOut = made;
    return built;
}

void RemoveMadeDirectories(const std::vector<std::string>& made) {
    // Goes backwards because parents were made before their children: "/a/b" has to go before
    // "/a". rmdir leaves any directory that is not empty.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

void RemoveLeftovers(const std::string& directory) { platform::RemoveStaleReplacements(directory); }

// Covers the settings file's directory too, since setup writes the RemoveFrom key there.
void RemoveInstallLeftovers(const std::string& installDir) {
    RemoveLeftovers(installDir);
    RemoveLeftovers(platform::DirectoryOf(platform::ProfilePath()));
}

// Compares device and inode, so different spellings and links to one directory match. If either
// can not be read the answer is false.
bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Integer division rounds down, so 100 appears only when done reaches the number of files.
int ProgressPercent(int done) { return done * 100 / static_cast<int>(DistributionFiles.size()); }

// Each AddItem follows a DeleteItem of the same title, so installing again replaces an entry
// instead of adding a second one. The order within a group matters.
std::vector<std::string> ProgramGroupCommands(const std::string& dir, AutostartMode mode) {
    const std::string exe = dir + "\\KNOT.EXE";
    std::vector<std::string> texts;
    // Without an automatic start no Startup command is sent at all, not even a deletion, which is
    // why an earlier automatic start survives.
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

// Startup may hold entries of other programs, so only the two Knot! items are deleted there, while
// the program's own group goes as a whole.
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

// Has three answers: nullopt lets the uninstallation go on, an empty string means that no
// directory is noted, and any other text is the refusal to show.
std::optional<std::string> RemoveFromRefusal(std::string_view directory) {
    if (directory.empty()) return std::string();
    const std::string text(directory);
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(text));
    bool dotdot = false;
    // Searches the text as it was noted, because the resolved path may no longer show a "..".
    for (const std::string& piece : Pieces(text))
        if (piece == "..") dotdot = true;
    // The settings file can be edited by hand, so the noted directory gets its own check before
    // files are deleted in it.
    if (path.empty() || path.front() != '/' || dotdot || IsRootOrHome(path))
        return "Setup removes the files of Knot! only from the directory it installed them in; it will not "
               "remove files from " + text + ".";
    return std::nullopt;
}

// `named` lists the files that the caller reports as kept anyway. The message returned here
// concerns other entries only; when none of those are left, the directory stays without a message.
std::string RemoveInstallDir(const std::string& directory, const std::vector<std::string>& named) {
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(directory));
    // A directory that is already gone counts as removed.
    if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return {};
    std::vector<std::string> files;
    bool otherThanNamed = false;
    for (const std::string& name : EntryNames(path)) {
        struct stat st{};
        const bool isNamed = std::find(named.begin(), named.end(), name) != named.end();
        if (!isNamed) otherThanNamed = true;
        // Only regular files are offered as the example. If just subdirectories or links are in
        // the way, files stays empty and the shorter message is used.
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
    // Done before the names are listed, so that leftovers neither appear among them nor keep the
    // directory from being removed.
    RemoveLeftovers(dir);
    // Without a manifest no listed file is deleted and the events question is not asked; the menu
    // entries and the settings are still removed.
    const std::optional<InstallManifest> manifest = InstallManifest::Read(dir);
    struct stat dirStat{};
    // Set only while the directory still exists, since there is nothing to explain about one that
    // has disappeared.
    result.noRecord = !manifest && ::stat(dir.c_str(), &dirStat) == 0;
    const std::vector<std::string> names = EntryNames(dir);
    std::vector<std::string> events;
    for (const std::string& name : names)
        if (IsEventsListName(name)) events.push_back(name);
    bool removeEvents = false;
    // Asked once for all events files, before the loop. Without a question function they are kept.
    if (manifest && !events.empty() && askRemoveEvents) {
        const bool one = events.size() == 1;
        removeEvents = askRemoveEvents("Delete your events list " + NameList(events) + " in " + result.directory +
                                       " too? " + (one ? "It holds" : "They hold") +
                                       " every event you entered. Answer No to keep " + (one ? "it." : "them."));
    }
    // A file whose unlink fails is not skipped by continue, so it ends in the same list as one
    // kept on purpose and is reported.
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        if (IsEventsListName(name) && manifest) {
            if (removeEvents && ::unlink(path.c_str()) == 0) continue;
            result.eventsKept.push_back(name);
        } else if (IsDistributionName(name)) {
            // HoldsCopy is asked before unlink, so a file that the manifest does not confirm, such
            // as one changed since, stays.
            if (manifest && manifest->HoldsCopy(dir, name) && ::unlink(path.c_str()) == 0) continue;
            result.kept.push_back(name);
        }
    }
    // Removed only after the loop has used the record, and before RemoveInstallDir, whose rmdir
    // would fail while the manifest is still there.
    if (manifest) ::unlink((dir + "/" + std::string(ManifestName)).c_str());
    RemoveProgramGroups();
    platform::DeleteProfileFile();
    // The settings directory goes too when nothing else is in it.
    const std::string settingsDir = platform::DirectoryOf(platform::ProfilePath());
    // Leftovers go first, because the rmdir that follows succeeds only on an empty directory.
    RemoveLeftovers(settingsDir);
    ::rmdir(settingsDir.c_str());
    result.kind = UninstallResult::Kind::Done;
    // Both lists are passed on so that RemoveInstallDir does not complain about files that
    // KeptText already explains.
    std::vector<std::string> named = result.kept;
    named.insert(named.end(), result.eventsKept.begin(), result.eventsKept.end());
    result.message = RemoveInstallDir(result.directory, named);
    return result;
}

// Returns one sentence per line, and an empty string when there is nothing to report. A missing
// record replaces the sentence about files setup did not write, while the events list is reported
// in either case.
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
