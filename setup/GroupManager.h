// The program-group manager: carries out setup's command texts on freedesktop menu and autostart entries.
#pragma once

#include "setup/GroupCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Where the entries go. Each directory is made when first needed.
struct DesktopDirs {
    std::string autostart;     // the group "Startup": $XDG_CONFIG_HOME/autostart
    std::string applications;  // $XDG_DATA_HOME/applications: one folder per other group
    std::string directories;   // $XDG_DATA_HOME/desktop-directories: the groups' .directory files
    std::string mergedMenus;   // $XDG_CONFIG_HOME/menus/applications-merged: the groups' menu files
};

// The directories of the user's environment: $XDG_CONFIG_HOME (default ~/.config) and
// $XDG_DATA_HOME (default ~/.local/share); a relative value counts as unset.
DesktopDirs CurrentDesktopDirs();

// The group that holds what starts with the desktop.
inline constexpr std::string_view StartupGroup = "Startup";

// A group other than Startup is a submenu of the applications menu: a folder
// applications/fernware-<group>/ of .desktop files whose category X-Fernware-<group> the menu
// file in applications-merged gathers under the .directory entry of the group's name. Startup
// items are autostart entries autostart/fernware-<item>.desktop.
//
// An item's command line is taken as a program followed by its one argument (the rest of the
// line): a text in double quotes, or the shortest leading part (cut at a blank) that names an
// existing file, else the shortest that ends in .EXE, .COM, .BAT, .PIF or .HLP, else the first
// word. Its Exec line is:
//   - for a program "NOTEPAD.EXE", the desktop's text editor with the argument, the file
//     (TextEditorCommand);
//   - for a help file "X.HLP", the program X.EXE beside it with "--help-window";
//   - otherwise the program (drive C: being the home directory) and the argument, if any.
// Every file setup writes carries SetupMarkKey; items, groups and menu files without it are
// never replaced or deleted, and the Startup group itself is never deleted.
class GroupManager {
public:
    explicit GroupManager(DesktopDirs dirs = CurrentDesktopDirs());

    // Carries out the commands of one text (ParseGroupCommands); returns how many of them were
    // carried out. A malformed text carries out nothing; an unknown command is ignored.
    int Execute(std::string_view text);

    const DesktopDirs& dirs() const { return dirs_; }
    // The files of other programs (without the mark) that a command found in its place and
    // left alone, in the order found.
    const std::vector<std::string>& refusedEntries() const { return refused_; }
    // The current group, or an empty text when there is none.
    const std::string& currentGroup() const { return current_; }

    // The file of an item of a group and the folder, .directory and menu file of a group.
    std::string ItemPath(std::string_view group, std::string_view title) const;
    std::string GroupFolder(std::string_view group) const;
    std::string DirectoryFile(std::string_view group) const;
    std::string MenuFile(std::string_view group) const;

private:
    bool Run(const GroupCommand& command);
    bool CreateGroup(const std::string& group);
    bool ShowGroup(const std::string& group);
    bool AddItem(const std::vector<std::string>& args);
    bool DeleteItem(const std::string& title);
    bool DeleteGroup(const std::string& group);

    bool Refuse(const std::string& path);

    DesktopDirs dirs_;
    std::string current_;
    std::vector<std::string> refused_;
};

// The name part of the files of a group or item: lower-case letters and digits, with one '-'
// for each run of other characters, none at either end ("Using KNOT!" gives "using-knot");
// "item" when nothing is left.
std::string EntrySlug(std::string_view title);

// The argument vector of the Exec line of an item's command line (see GroupManager); empty
// when the command line is empty.
std::vector<std::string> ItemCommand(std::string_view commandLine);

}  // namespace setup
