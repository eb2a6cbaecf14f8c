// The program-group manager's commands carried out on .desktop, .directory and menu files.
#include "setup/GroupManager.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/DesktopEntry.h"
#include "setup/ProgramIcon.h"
#include "setup/TextEditor.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

// Carries out group commands by writing, checking and deleting desktop files. Execute parses a
// text and passes each command to Run, which calls one method per verb. CreateGroup and ShowGroup
// set current_, and AddItem and DeleteItem fail while it is empty, so the order of commands
// matters. Before an entry or menu file is replaced or deleted it is read back and searched for
// setup's mark; files that block CreateGroup or AddItem are noted in refused_. File names come
// from EntrySlug, so different names can lead to one path, and the name kept in the mark tells
// them apart.
constexpr std::string_view Vendor = "fernware-";
// The desktop's main category of the program setup installs, a reminder: its items are found
// in the Office menu's calendars too.
constexpr std::string_view MainCategories = "Office;Calendar;";

std::string EnvDirectory(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') return value;
    return platform::HomeDirectory() + fallback;
}

// A file that is missing or cannot be opened reads as an empty text, so the menu file checks find
// no mark in it.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat does not follow links, so a symbolic link is not regular even when it leads to an entry
// setup wrote.
bool IsRegular(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dangling link counts as existing too, so CreateGroup and AddItem refuse it instead of
// replacing it.
bool Exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether a desktop entry file was made by setup for this title.
bool IsOurEntry(const std::string& path, std::string_view title) {
    if (!IsRegular(path)) return false;
    // The title is compared as well as the mark's presence: "Notes" and "Notes!" both give the
    // slug "notes", but an entry marked for one is not taken for the other.
    auto mark = ReadEntryKey(ReadText(path), SetupMarkKey);
    return mark && platform::SameNoCase(*mark, title);
}

// The icon file setup writes beside an item's entry when the item names no icon of its own: the
// program's icon, as the old Program Manager kept it with the item in its group.
std::string IconBeside(const std::string& entryPath) {
    const std::size_t dot = entryPath.rfind('.');
    return (dot == std::string::npos ? entryPath : entryPath.substr(0, dot)) + ".png";
}

// Removes the entry at path (one of setup's) and the icon setup wrote beside it.
bool RemoveEntry(const std::string& path) {
    // The icon's path is known only from the entry, so it has to be read before the entry is
    // unlinked.
    const auto icon = ReadEntryKey(ReadText(path), "Icon");
    if (::unlink(path.c_str()) != 0) return false;
    // Only an icon at the exact path IconBeside gives is removed; one the item named for itself
    // elsewhere stays.
    if (icon && *icon == IconBeside(path) && IsRegular(*icon)) ::unlink(icon->c_str());
    return true;
}

// The first line of the menu files setup writes; a menu file without it is not ours.
std::string MenuMark(std::string_view group) { return "<!-- " + std::string(SetupMarkKey) + ": " + std::string(group) + " -->"; }

// Quotes are left as they are, which suits element content but not attribute values.
std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

bool IsStartup(std::string_view group) { return platform::SameNoCase(group, StartupGroup); }

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() && platform::SameNoCase(text.substr(text.size() - end.size()), end);
}

bool HasProgramExtension(std::string_view path) {
    for (std::string_view ext : {".EXE", ".COM", ".BAT", ".PIF", ".HLP"})
        if (EndsWithNoCase(path, ext)) return true;
    return false;
}

}  // namespace

DesktopDirs CurrentDesktopDirs() {
    const std::string config = EnvDirectory("XDG_CONFIG_HOME", "/.config");
    const std::string data = EnvDirectory("XDG_DATA_HOME", "/.local/share");
    // The values go in by position and all are strings, so a change in the field order of
    // DesktopDirs would compile and still send files to the wrong directories.
    return DesktopDirs{config + "/autostart", data + "/applications", data + "/desktop-directories",
                       config + "/menus/applications-merged"};
}

std::string EntrySlug(std::string_view title) {
    std::string slug;
    bool gap = false;
    for (char c : title) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter && !upper) {
            // The dash is only noted here and written when the next letter or digit arrives, which
            // keeps dashes off both ends: " A & B " gives "a-b". Bytes outside ASCII count as gaps
            // too.
            gap = true;
            continue;
        }
        if (gap && !slug.empty()) slug += '-';
        gap = false;
        slug += upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return slug.empty() ? "item" : slug;
}

std::vector<std::string> ItemCommand(std::string_view line) {
    line = platform::TrimView(line, " ", " ");
    if (line.empty()) return {};
    std::string program;
    std::string_view rest;
    // A line whose opening quote is never closed goes to the search below, with the quote as part
    // of the program's name.
    if (line.front() == '"' && line.find('"', 1) != std::string_view::npos) {
        const std::size_t close = line.find('"', 1);
        program = line.substr(1, close - 1);
        rest = line.substr(close + 1);
    } else {
        // The shortest leading part (cut at a blank) that names an existing file, as the old
        // loader tried them; with none, the shortest that ends like a program or help file;
        // else the first word.
        std::vector<std::size_t> cuts;
        // For "C:\My Tools\run.exe a.txt" the cuts are 5, 19 and the whole line. If no leading
        // part exists as a file, the part up to 5 has no program ending but the part up to 19 has,
        // so the program is "C:\My Tools\run.exe" and the argument "a.txt".
        for (std::size_t at = line.find(' '); at != std::string_view::npos; at = line.find(' ', at + 1))
            cuts.push_back(at);
        // The last cut stands for the whole line. It also means the list is never empty, which
        // cuts.front() needs for a line without blanks.
        cuts.push_back(std::string_view::npos);
        std::size_t cut = cuts.front();
        bool found = false;
        // Once found is set neither loop changes the cut again, so the shortest match wins and an
        // existing file goes before any extension.
        for (std::size_t at : cuts)
            if (!found && platform::FileExists(line.substr(0, at))) found = true, cut = at;
        for (std::size_t at : cuts)
            if (!found && HasProgramExtension(line.substr(0, at))) found = true, cut = at;
        program = line.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : line.substr(cut);
    }
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::string argument(rest);

    const std::string name = std::string(platform::FileNameOf(program));
    if (platform::SameNoCase(name, "NOTEPAD.EXE") || platform::SameNoCase(name, "NOTEPAD")) {
        // An editor without a file gives an empty vector, which makes AddItem fail.
        if (argument.empty()) return {};
        const std::string file = platform::ResolvePath(argument);
        // The text window of the program installed beside the file shows it as text on any
        // desktop; without that program, the desktop's text editor.
        if (std::string exe = platform::FindExistingFile(platform::DirectoryOf(file) + "/KNOT.EXE"); !exe.empty())
            return {exe, "--text-window", file};
        return TextEditorCommand(file);
    }
    const std::string path = platform::ResolvePath(program);
    if (path.empty()) return {};
    if (EndsWithNoCase(path, ".HLP")) {
        // Cutting three characters keeps the dot, so "KNOT.HLP" becomes "KNOT.EXE". If no such
        // file is found the built name is used all the same, and an argument on the line is not
        // passed on.
        std::string exe = path.substr(0, path.size() - 3) + "EXE";
        if (std::string found = platform::FindExistingFile(exe); !found.empty()) exe = found;
        return {exe, "--help-window"};
    }
    std::vector<std::string> argv{path};
    // The rest of the line stays one element even when it holds blanks; it is not split into
    // words.
    if (!argument.empty()) argv.push_back(argument);
    return argv;
}

GroupManager::GroupManager(DesktopDirs dirs) : dirs_(std::move(dirs)) {}

std::string GroupManager::GroupFolder(std::string_view group) const {
    return dirs_.applications + "/" + std::string(Vendor) + EntrySlug(group);
}

std::string GroupManager::ItemPath(std::string_view group, std::string_view title) const {
    // The autostart directory is shared with other programs, so there the prefix goes on the file
    // name; for other groups the folder already carries it. "Knot" gives
    // autostart/fernware-knot.desktop in Startup, but fernware-games/knot.desktop under
    // applications in a group "Games".
    if (IsStartup(group)) return dirs_.autostart + "/" + std::string(Vendor) + EntrySlug(title) + ".desktop";
    return GroupFolder(group) + "/" + EntrySlug(title) + ".desktop";
}

std::string GroupManager::DirectoryFile(std::string_view group) const {
    return dirs_.directories + "/" + std::string(Vendor) + EntrySlug(group) + ".directory";
}

std::string GroupManager::MenuFile(std::string_view group) const {
    return dirs_.mergedMenus + "/" + std::string(Vendor) + EntrySlug(group) + ".menu";
}

int GroupManager::Execute(std::string_view text) {
    int done = 0;
    // A command that fails is not counted, but the ones after it still run.
    for (const GroupCommand& command : ParseGroupCommands(text))
        if (Run(command)) ++done;
    return done;
}

bool GroupManager::Run(const GroupCommand& command) {
    // The indexes rely on the argument counts the parser has enforced. The group file of
    // CreateGroup and the show command of ShowGroup are accepted there but have no effect here.
    switch (command.verb) {
    case GroupVerb::CreateGroup: return CreateGroup(command.args[0]);
    case GroupVerb::ShowGroup: return ShowGroup(command.args[0]);
    case GroupVerb::AddItem: return AddItem(command.args);
    case GroupVerb::DeleteItem: return DeleteItem(command.args[0]);
    case GroupVerb::DeleteGroup: return DeleteGroup(command.args[0]);
    }
    return false;
}

bool GroupManager::CreateGroup(const std::string& group) {
    if (IsStartup(group)) {
        if (!platform::MakeDirectories(dirs_.autostart, 0700)) return false;
        // The constant's spelling is stored, not the caller's, so currentGroup() reads "Startup"
        // for "STARTUP" too.
        current_ = std::string(StartupGroup);
        return true;
    }
    // Both files are checked before anything is made, so a refused group leaves no folder or file
    // behind and the current group stays as it was.
    const std::string directoryFile = DirectoryFile(group);
    const std::string menuFile = MenuFile(group);
    // Another program's files of the same name are left alone, and so is the group.
    if (Exists(directoryFile) && !IsOurEntry(directoryFile, group)) return Refuse(directoryFile);
    // rfind with position 0 can match only at the start of the text, which is where the mark must
    // be.
    if (Exists(menuFile) && ReadText(menuFile).rfind(MenuMark(group), 0) != 0) return Refuse(menuFile);
    if (!platform::MakeDirectories(GroupFolder(group), 0755) || !platform::MakeDirectories(dirs_.directories, 0755) ||
        !platform::MakeDirectories(dirs_.mergedMenus, 0700))
        return false;

    DesktopEntry directory;
    directory.type = "Directory";
    directory.name = group;
    const std::string slug = EntrySlug(group);
    // The category under Include has to be the one AddItem gives its items, or the submenu stays
    // empty. Both are built from the slug: "X-Fernware-using-knot" for "Using KNOT!".
    const std::string menu = MenuMark(group) + "\n" +
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" + XmlText(group) + "</Name>\n"
        "    <Directory>" + std::string(Vendor) + slug + ".directory</Directory>\n"
        "    <Include>\n"
        "      <Category>X-Fernware-" + slug + "</Category>\n"
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n";
    if (!platform::ReplaceFile(directoryFile, FormatDesktopEntry(directory), 0644) || !platform::ReplaceFile(menuFile, menu, 0644)) return false;
    // Reached only when both files are written; after a failed write the earlier group stays
    // current.
    current_ = group;
    return true;
}

bool GroupManager::ShowGroup(const std::string& group) {
    // Startup has no .directory file and can be shown at any time; another group needs one that
    // carries its own name.
    if (!IsStartup(group) && !IsOurEntry(DirectoryFile(group), group)) return false;
    current_ = IsStartup(group) ? std::string(StartupGroup) : group;
    return true;
}

bool GroupManager::AddItem(const std::vector<std::string>& args) {
    if (current_.empty()) return false;
    const std::vector<std::string> command = ItemCommand(args[0]);
    if (command.empty()) return false;
    DesktopEntry entry;
    // Without a title the item is named after the program file. "KNOT.EXE" gives the entry
    // knot-exe.desktop, and DeleteItem then needs that same name as the title.
    entry.name = args.size() > 1 && !args[1].empty() ? args[1] : std::string(platform::FileNameOf(command.front()));
    entry.exec = command;
    if (args.size() > 2 && !args[2].empty()) entry.icon = platform::ResolvePath(args[2]);
    entry.categories = std::string(MainCategories);
    if (!IsStartup(current_)) entry.categories += "X-Fernware-" + EntrySlug(current_) + ";";
    entry.startupWMClass = ProgramWindowClass(command.front());
    const std::string path = ItemPath(current_, entry.name);
    // Worked out while the old entry is still on disk; the icon check below depends on it as well.
    const bool ours = IsOurEntry(path, entry.name);
    if (Exists(path) && !ours) return Refuse(path);
    if (!platform::MakeDirectories(platform::DirectoryOf(path), IsStartup(current_) ? 0700 : 0755)) return false;
    if (entry.icon.empty()) {
        // The program's own icon, written beside the entry; a file there that setup did not
        // write for this entry is left alone.
        const std::string iconPath = IconBeside(path);
        // The old entry vouches for the icon, which carries no mark of its own, so this must be
        // read before the entry is replaced at the end. An entry without an Icon line compares
        // unequal.
        const bool iconOurs = ours && ReadEntryKey(ReadText(path), "Icon") == iconPath;
        // A missing or unwritable icon does not fail the item; the entry is then written with its
        // icon left empty.
        if (const auto png = ProgramIconPng(command.front()); png && (!Exists(iconPath) || iconOurs))
            if (platform::ReplaceFile(iconPath, *png, 0644)) entry.icon = iconPath;
    }
    // An item of the same title is replaced in place, so adding it again makes no second entry.
    return platform::ReplaceFile(path, FormatDesktopEntry(entry), 0644);
}

bool GroupManager::Refuse(const std::string& path) {
    // Each path is listed once however often it is met, and the list is kept from one Execute to
    // the next. The false result lets callers return this call directly.
    if (std::find(refused_.begin(), refused_.end(), path) == refused_.end()) refused_.push_back(path);
    return false;
}

bool GroupManager::DeleteItem(const std::string& title) {
    if (current_.empty()) return false;
    const std::string path = ItemPath(current_, title);
    // RemoveEntry does not check the mark itself, so the test has to come first.
    return IsOurEntry(path, title) && RemoveEntry(path);
}

bool GroupManager::DeleteGroup(const std::string& group) {
    const std::string folder = GroupFolder(group);
    // A group setup made has its .directory entry, or at least its folder; only the files
    // marked as setup's go.
    if (IsStartup(group) || (!IsOurEntry(DirectoryFile(group), group) && !Exists(folder))) return false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        // The paths are gathered first and removed after closedir, so the folder does not change
        // while it is being read.
        std::vector<std::string> ours;
        while (dirent* e = ::readdir(dir)) {
            const std::string path = folder + "/" + e->d_name;
            if (!EndsWithNoCase(e->d_name, ".desktop")) continue;
            // Here any mark will do, because the title of an item cannot be told from its file
            // name.
            auto mark = IsRegular(path) ? ReadEntryKey(ReadText(path), SetupMarkKey) : std::nullopt;
            if (mark) ours.push_back(path);
        }
        ::closedir(dir);
        // The rmdir after this succeeds only on an empty folder, so one that still holds other
        // files stays.
        for (const std::string& path : ours) RemoveEntry(path);
        ::rmdir(folder.c_str());
    }
    // Asked again because the folder alone is enough to get this far, and the .directory file may
    // then belong to another program.
    if (IsOurEntry(DirectoryFile(group), group)) ::unlink(DirectoryFile(group).c_str());
    const std::string menuFile = MenuFile(group);
    if (ReadText(menuFile).rfind(MenuMark(group), 0) == 0) ::unlink(menuFile.c_str());
    // Without this, later AddItem commands would go on adding to the deleted group and make its
    // folder anew.
    if (platform::SameNoCase(current_, group)) current_.clear();
    return true;
}

}  // namespace setup
