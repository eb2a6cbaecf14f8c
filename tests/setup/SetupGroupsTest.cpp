// Tests of the group manager: parsing of command texts, and the desktop entries the commands leave.
#include "setup/DesktopEntry.h"
#include "setup/GroupCommand.h"
#include "setup/GroupManager.h"
#include "setup/TextEditor.h"
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using setup::ParseGroupCommands;
using setup::GroupVerb;
using setup::GroupManager;
using setuptest::Join;
using setuptest::Tree;
namespace fs = std::filesystem;

// Parsed commands as "Verb|arg|arg" lines.
std::string Parsed(std::string_view text) {
    // Indexed by the verb's numeric value, so the order must match GroupVerb. A verb added there
    // needs its name here in the same place, or the cast reads the wrong name or past the end.
    static const char* const names[] = {"CreateGroup", "ShowGroup", "AddItem", "DeleteItem", "DeleteGroup"};
    std::string out;
    for (const auto& c : ParseGroupCommands(text)) {
        out += names[static_cast<int>(c.verb)];
        for (const auto& a : c.args) out += "|" + a;
        out += "\n";
    }
    return out;
}

// Two kinds of refusal are told apart. A well-formed command with an unknown verb or unfit
// arguments is dropped alone, but broken syntax anywhere makes the whole text yield nothing.
TEST(SetupGroupCommands, CommandTextsParseOrAreIgnored) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Verbs are taken in either case, blanks around arguments are trimmed and enclosing quotes
    // removed. So [ExitGroups(1)][DeleteItem(A)] still gives DeleteItem, while
    // [DeleteItem(A)][DeleteGroup(B gives nothing.
    const Row rows[] = {
        {"create startup", "[creategroup(Startup)]", "CreateGroup|Startup\n"},
        {"create with file", "[creategroup(Knot!, knot)]", "CreateGroup|Knot!|knot\n"},
        {"blank before close", "[AddItem(C:\\KNOT4W\\KNOT.EXE ONCE, Knot! )]", "AddItem|C:\\KNOT4W\\KNOT.EXE ONCE|Knot!\n"},
        {"three arguments", "[AddItem(NOTEPAD.EXE C:\\K\\README.DOC, Read Me, C:\\K\\KNOTRM.ICO )]",
         "AddItem|NOTEPAD.EXE C:\\K\\README.DOC|Read Me|C:\\K\\KNOTRM.ICO\n"},
        {"quoted comma", "[AddItem(\"/home/a, b/KNOT.EXE\", Knot! )]", "AddItem|/home/a, b/KNOT.EXE|Knot!\n"},
        {"show group", "[showgroup(Startup,1)]", "ShowGroup|Startup|1\n"},
        {"several in one text", " [DeleteItem(Knot!)] [DeleteGroup(Knot!)] ", "DeleteItem|Knot!\nDeleteGroup|Knot!\n"},
        {"unknown verb dropped, others kept", "[ExitGroups(1)][DeleteItem(A)]", "DeleteItem|A\n"},
        {"too many arguments dropped", "[DeleteItem(A, B)]", ""},
        {"empty required argument dropped", "[DeleteGroup( )]", ""},
        {"non-numeric show command dropped", "[ShowGroup(Startup, rm -rf)]", ""},
        {"missing bracket", "[DeleteGroup(Knot!)", ""},
        {"missing parenthesis", "[DeleteGroup(Knot!]", ""},
        {"text after the command", "[DeleteGroup(Knot!)] rm", ""},
        {"unclosed quote", "[DeleteItem(\"Knot!)]", ""},
        {"nested parenthesis", "[AddItem(a(b), c)]", ""},
        {"newline inside", "[DeleteItem(Kn\not!)]", ""},
        {"one malformed part spoils the text", "[DeleteItem(A)][DeleteGroup(B", ""},
        {"empty text", "", ""},
        {"no brackets", "DeleteGroup(Knot!)", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Parsed(row.text), row.expected);
    }
}

TEST(SetupGroupCommands, ArgumentsAreQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(setup::QuoteGroupArgument("Knot!"), "Knot!");
    EXPECT_EQ(setup::QuoteGroupArgument("/home/a, b/KNOT.EXE"), "\"/home/a, b/KNOT.EXE\"");
    EXPECT_EQ(setup::QuoteGroupArgument("/x (old)/KNOT.EXE"), "\"/x (old)/KNOT.EXE\"");
    // A quote mark inside an argument has no quoted form, so a caller has to ask this before
    // quoting.
    EXPECT_FALSE(setup::CanQuoteGroupArgument("say \"hi\""));
    // What is quoted parses back to itself.
    const std::string arg = "/home/a, b (c) [d]/KNOT.EXE";
    // The argument holds commas, parentheses and brackets, the marks the parser itself looks for,
    // and must come back unchanged.
    EXPECT_EQ(Parsed("[DeleteItem(" + setup::QuoteGroupArgument(arg) + ")]"), "DeleteItem|" + arg + "\n");
}

// Gives each test its own sandbox, whose config and data directories receive the entries that the
// group manager writes.
class SetupGroups : public ::testing::Test {
protected:
    setuptest::Sandbox box;
    // The entries' files under config and data, one per line.
    std::string Entries() const {
        // Config is listed before data, and directories are listed too, with a slash at the end.
        // The expected texts have to be put together in the same order.
        std::string out;
        for (const auto& f : Tree(box.config())) out += "config/" + f + "\n";
        for (const auto& f : Tree(box.data())) out += "data/" + f + "\n";
        return out;
    }
    std::string Read(const std::string& path) const { return testsupport::ReadFile(path); }
};

// Each row runs its texts in order through one manager, then compares all the files and
// directories left behind, so stray leftovers fail as well as missing entries.
TEST_F(SetupGroups, CommandTextsLeaveTheirEntries) {
    struct Row {
        const char* name;
        std::vector<std::string> texts;
        std::string expected;
    };
    // An item of knot without an icon of its own gets knot's icon beside its entry.
    const std::string startupItem = "config/autostart/fernware-knot.desktop\nconfig/autostart/fernware-knot.png\n";
    // Directories made on the way to the menu file are part of the list. Deleting a group removes
    // the menu file but leaves these directories.
    const std::string group =
        "config/menus/\nconfig/menus/applications-merged/\nconfig/menus/applications-merged/fernware-knot.menu\n";
    const std::string groupData =
        "data/applications/\ndata/applications/fernware-knot/\n";
    const std::string directory = "data/desktop-directories/\ndata/desktop-directories/fernware-knot.directory\n";
    // AddItem and DeleteItem work on the group last created or shown. In the row that shows
    // Startup again, DeleteItem therefore empties Startup, while the Knot! group created after it
    // keeps its menu.
    const Row rows[] = {
        {"startup item", {"[creategroup(Startup)]", "[AddItem(/opt/k/KNOT.EXE ONCE, Knot! )]"},
         "config/autostart/\n" + startupItem},
        {"group with an item",
         {"[creategroup(Knot!, knot)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )]"},
         group + groupData + "data/applications/fernware-knot/knot.desktop\ndata/applications/fernware-knot/knot.png\n" +
             directory},
        {"add without a group does nothing", {"[AddItem(/opt/k/KNOT.EXE, Knot! )]"}, ""},
        {"delete item", {"[creategroup(Startup)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )]", "[DeleteItem(Knot!)]"},
         "config/autostart/\n"},
        {"delete group", {"[creategroup(Knot!)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )]", "[DeleteGroup(Knot!)]"},
         "config/menus/\nconfig/menus/applications-merged/\ndata/applications/\ndata/desktop-directories/\n"},
        {"startup is never deleted", {"[creategroup(Startup)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )]", "[DeleteGroup(Startup)]"},
         "config/autostart/\n" + startupItem},
        {"show group selects it",
         {"[creategroup(Startup)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )]", "[creategroup(Knot!)]",
          "[showgroup(Startup,1)]", "[DeleteItem(Knot!)]"},
         "config/autostart/\n" + group + "data/applications/\ndata/applications/fernware-knot/\n" + directory},
        {"malformed text is not carried out", {"[creategroup(Startup)]", "[AddItem(/opt/k/KNOT.EXE, Knot! )", "[DeleteGroup"},
         "config/autostart/\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one sandbox, so both trees are cleared first, or the entries of one row would
        // count in the next.
        std::filesystem::remove_all(box.config());
        std::filesystem::remove_all(box.data());
        // The selected group is kept in the manager. A new one for each row lets the row without a
        // group start with none selected.
        GroupManager manager;
        for (const auto& text : row.texts) manager.Execute(text);
        EXPECT_EQ(Entries(), row.expected);
    }
}

TEST_F(SetupGroups, EntriesSayWhatTheItemsRun) {
    // The blank in the name is on purpose: it forces quoting in the Exec lines, and C:\My Knot in
    // the commands has to lead to this directory.
    const std::string dir = box.home() + "/My Knot";
    std::filesystem::create_directories(dir);
    // Only the program is made. README.DOC and the icons do not exist here, yet the entries name
    // them.
    testsupport::WriteFile(dir + "/KNOT.EXE", "x");
    GroupManager manager;
    // Execute returns the number of commands carried out, so each of these texts, with one command
    // in it, must give 1.
    for (const char* text : {"[creategroup(Startup)]", "[AddItem(C:\\My Knot\\KNOT.EXE ONCE, Knot! )]",
                             "[creategroup(Knot!, knot)]", "[AddItem(C:\\My Knot\\KNOT.EXE, Knot! )]",
                                    "[AddItem(NOTEPAD.EXE C:\\My Knot\\README.DOC, Read Me, C:\\My Knot\\KNOTRM.ICO )]",
                                    "[AddItem(C:\\My Knot\\KNOT.HLP, Using KNOT!, C:\\My Knot\\KNOTHLP.ICO )]"})
        EXPECT_EQ(manager.Execute(text), 1) << text;

    const std::string autostart = Read(box.config() + "/autostart/fernware-knot.desktop");
    // Only the path is within the quotes. With ONCE inside them too, the desktop would look for a
    // program of that whole name.
    EXPECT_EQ(setup::ReadEntryKey(autostart, "Exec"), "\"" + dir + "/KNOT.EXE\" ONCE");
    EXPECT_EQ(setup::ReadEntryKey(autostart, "Name"), "Knot!");
    const std::string folder = box.data() + "/applications/fernware-knot/";
    // File names are made from the item names: Read Me becomes read-me and Using KNOT! becomes
    // using-knot, in lower case, with a hyphen for the blank and no exclamation mark.
    const std::string readMe = Read(folder + "read-me.desktop");
    // README.DOC in knot's own text window, whatever the desktop takes a .DOC file for.
    EXPECT_EQ(setup::ReadEntryKey(readMe, "Exec"), "\"" + dir + "/KNOT.EXE\" --text-window \"" + dir + "/README.DOC\"");
    EXPECT_EQ(setup::ReadEntryKey(readMe, "Icon"), dir + "/KNOTRM.ICO");
    const std::string help = Read(folder + "using-knot.desktop");
    // The help file's path is gone from the command; the option alone tells the program to open
    // its help.
    EXPECT_EQ(setup::ReadEntryKey(help, "Exec"), "\"" + dir + "/KNOT.EXE\" --help-window");
    EXPECT_EQ(setup::ReadEntryKey(help, "Icon"), dir + "/KNOTHLP.ICO");
    // Every item: a main category besides the group's own, and knot's window class.
    for (const std::string& entry : {autostart, readMe, help}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(setup::ReadEntryKey(entry, "StartupWMClass"), "knot");
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the value begins with this text.
        EXPECT_EQ(setup::ReadEntryKey(entry, "Categories")->rfind("Office;Calendar;", 0), 0u);
    }
    // The last category is the link to the group: the menu file checked below includes entries by
    // the same name.
    EXPECT_EQ(setup::ReadEntryKey(help, "Categories"), "Office;Calendar;X-Fernware-knot;");
    // The items without an icon of their own show knot's icon, written beside them as a PNG.
    EXPECT_EQ(setup::ReadEntryKey(autostart, "Icon"), box.config() + "/autostart/fernware-knot.png");
    const std::string main = Read(folder + "knot.desktop");
    EXPECT_EQ(setup::ReadEntryKey(main, "Icon"), folder + "knot.png");
    const std::string png = Read(folder + "knot.png");
    // The eight bytes that begin each PNG file, so the icon was really converted and not just
    // copied under a new name.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::string menu = Read(box.config() + "/menus/applications-merged/fernware-knot.menu");
    EXPECT_NE(menu.find("<Directory>fernware-knot.directory</Directory>"), std::string::npos);
    EXPECT_NE(menu.find("<Category>X-Fernware-knot</Category>"), std::string::npos);
    EXPECT_EQ(setup::ReadEntryKey(Read(box.data() + "/desktop-directories/fernware-knot.directory"), "Type"), "Directory");

    for (const std::string& file : {box.config() + "/autostart/fernware-knot.desktop", folder + "knot.desktop",
                                    folder + "read-me.desktop", folder + "using-knot.desktop",
                                    box.data() + "/desktop-directories/fernware-knot.directory"}) {
        // The validator can exit with 0 and still print warnings or hints, so its output is
        // searched as well.
        auto r = testsupport::RunCommand("desktop-file-validate " + testsupport::ShellQuote(file));
        EXPECT_EQ(r.exitCode, 0) << file << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("warning:"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("hint:"), std::string::npos) << r.out;
    }
}

// A matching file name or item name does not make an entry setup's own. The foreign entry here has
// both and must still come through deleting and adding unchanged.
TEST_F(SetupGroups, OtherProgramsEntriesAreNeverTouched) {
    const std::string autostart = box.config() + "/autostart/";
    std::filesystem::create_directories(autostart);
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Knot!\nExec=their-knot\n";
    testsupport::WriteFile(autostart + "fernware-knot.desktop", theirs);
    testsupport::WriteFile(autostart + "other.desktop", theirs);
    GroupManager manager;
    // Only the first of the three commands counts. The delete and the add both meet the foreign
    // file under setup's name and leave it alone.
    EXPECT_EQ(manager.Execute("[creategroup(Startup)][DeleteItem(Knot!)][AddItem(/opt/KNOT.EXE, Knot! )]"), 1);
    EXPECT_EQ(Read(autostart + "fernware-knot.desktop"), theirs);
    // Nor does deleting a group reach beyond the files setup made in its folder.
    const std::string folder = box.data() + "/applications/fernware-knot/";
    EXPECT_EQ(manager.Execute("[creategroup(Knot!)][AddItem(/opt/KNOT.EXE, Knot! )]"), 2);
    testsupport::WriteFile(folder + "mine.desktop", theirs);
    // Counts as carried out although the folder has to stay for the foreign file in it.
    EXPECT_EQ(manager.Execute("[DeleteGroup(Knot!)]"), 1);
    // Setup's own entry and icon are gone from the folder, so the deletion went as far as it may.
    EXPECT_EQ(Join(Tree(folder)), "mine.desktop\n");
    EXPECT_EQ(Read(autostart + "other.desktop"), theirs);
}

// The steps build on each other: each list or entry written below changes the answer of the next
// call, so their order can not be changed.
TEST_F(SetupGroups, ReadMeOpensInTheDesktopsTextEditor) {
    const std::string file = "/home/u/KNOT4W/README.DOC";
    // With no default list and no entry to be found, the file is handed to xdg-open.
    EXPECT_EQ(setup::TextEditorCommand(file), (std::vector<std::string>{"xdg-open", file}));
    // The user's default for text/plain, in the first list that names an installed entry.
    const std::string apps = box.data() + "/applications/";
    fs::create_directories(apps);
    fs::create_directories(box.sysdata() + "/applications");
    testsupport::WriteFile(apps + "myedit.desktop",
                           "[Desktop Entry]\nType=Application\nName=Ed\nExec=\"/opt/my edit/ed\" --new %F %i\n");
    testsupport::WriteFile(box.sysdata() + "/applications/sysedit.desktop",
                           "[Desktop Entry]\nType=Application\nName=S\nExec=sysedit\n");
    testsupport::WriteFile(box.sysdata() + "/applications/mimeapps.list",
                           "[Default Applications]\ntext/plain=sysedit.desktop;\n");
    // The user has an editor installed but no list that names it, so the system's list decides.
    // Its Exec has no field code, and the file is added at the end.
    EXPECT_EQ(setup::TextEditorCommand(file), (std::vector<std::string>{"sysedit", file}));
    testsupport::WriteFile(box.config() + "/mimeapps.list",
                           "[Added Associations]\ntext/plain=sysedit.desktop;\n"
                           "[Default Applications]\ntext/html=x.desktop\ntext/plain=missing.desktop;myedit.desktop;\n");
    // The user's list now goes first. The added association is passed over, missing.desktop has no
    // entry and is skipped, and myedit.desktop is taken. %F becomes the file, and %i vanishes
    // because the entry has no icon.
    EXPECT_EQ(setup::TextEditorCommand(file), (std::vector<std::string>{"/opt/my edit/ed", "--new", file}));

    // Within quotes a backslash protects the inner quote marks, %% stands for one percent sign,
    // and %u is replaced by the file.
    EXPECT_EQ(setup::ExecArguments("ed \"a \\\"b\\\"\" 100%% %u", file), (std::vector<std::string>{"ed", "a \"b\"", "100%", file}));
    // A command line with an open quote gives no arguments at all, not a part of them.
    EXPECT_TRUE(setup::ExecArguments("ed \"unclosed", file).empty());
}

TEST(SetupDesktopEntry, ExecArgumentsAreQuotedAsTheRulesSay) {
    struct Row {
        std::string arg, expected;
    };
    // A blank or an apostrophe needs only the quotes, while $, the backtick and the backslash also
    // need a backslash inside them. A percent sign is doubled because it starts a field code, and
    // an empty argument needs quotes to be there at all.
    const Row rows[] = {
        {"/opt/knot/KNOT.EXE", "/opt/knot/KNOT.EXE"},
        {"ONCE", "ONCE"},
        {"/home/a b/KNOT.EXE", "\"/home/a b/KNOT.EXE\""},
        {"/a$b/`x`", "\"/a\\$b/\\`x\\`\""},
        {"it's", "\"it's\""},
        {"50%", "50%%"},
        {"a\\b", "\"a\\\\b\""},
        {"", "\"\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arg);
        EXPECT_EQ(setup::QuoteExecArgument(row.arg), row.expected);
    }
    // The value's own escaping comes on top: a literal backslash becomes four.
    setup::DesktopEntry entry;
    entry.name = "x";
    // Arguments are stored plain, one per element; formatting the entry does the quoting.
    entry.exec = {"/a\\b"};
    // In two steps: quoting turns /a\b into "/a\\b", and the escaping of string values doubles
    // both backslashes again.
    EXPECT_NE(setup::FormatDesktopEntry(entry).find("Exec=\"/a\\\\\\\\b\"\n"), std::string::npos);
}

}  // namespace
