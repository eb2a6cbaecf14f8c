// Black-box tests of setup --install and --uninstall in a home and XDG directories of the test's own.
#include "setup/InstallCopy.h"
#include "setup/InstallManifest.h"
#include "setup/SetupLock.h"
#include "setup/SetupSteps.h"
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

using setuptest::Join;
using setuptest::Sandbox;
using setuptest::Tree;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Returns a copy as owned strings, so callers can sort it or append to it without touching the
// constant table.
std::vector<std::string> AllNames() { return {setup::DistributionFiles.begin(), setup::DistributionFiles.end()}; }

// The names an installation leaves: the distribution's and the record of its copies, sorted.
std::string InstalledTree() {
    // Setup writes the record itself, so its name is not among the distribution's and is added
    // here. The result is compared as one string with Join(Tree(...)), so a missing file and an
    // extra one both fail, and the order must agree with Tree's.
    std::vector<std::string> names = AllNames();
    names.push_back(std::string(setup::ManifestName));
    std::sort(names.begin(), names.end());
    return Join(names);
}

// The process id of a process that has ended, for the leftovers of a killed write.
std::string EndedPid() {
    // The single quotes leave $$ to the inner sh, so the number is that of a process that has
    // finished by the time RunCommand hands back its output.
    const std::string out = testsupport::RunCommand("sh -c 'echo $$'").out;
    // The number goes into the middle of file names, so the newline that echo adds must be cut
    // off.
    return out.substr(0, out.find('\n'));
}

// GoogleTest makes a new object for each test, so each test has a Sandbox and a distribution of
// its own. Cases looped over inside one test do share the box, which is why those loops clean up
// or restore files themselves.
class SetupInstall : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeDistribution(AllNames(), true);
        // One file of the distribution is compressed, as on the old disks.
        WriteFile(box.root() + "KNOT.HLP", Sandbox::Contents("KNOT.HLP") + std::string(500, '*'));
        // The compressed file takes the plain name KNOT.HLP in the distribution, so setup can
        // recognize it only by its contents, not by a trailing underscore.
        auto r = testsupport::RunCommand("cd " + ShellQuote(box.root()) + " && mscompress KNOT.HLP && mv KNOT.HLP_ " +
                                         ShellQuote(box.dist() + "/KNOT.HLP"));
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a
        // half-made distribution.
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Setup maps drive C: to the home directory, so the C:\KNOT4W that Install passes ends up
    // here.
    std::string installDir() const { return box.home() + "/KNOT4W"; }
    // Runs an installation that must succeed and returns what it printed. The expectation is not
    // fatal, so a test goes on after a failure here. The inner single quotes keep the shell from
    // eating the backslash.
    std::string Install(const std::string& extra = "") {
        auto r = box.Setup("--install 'C:\\KNOT4W' " + extra);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r.out;
    }
    // Every .desktop, .directory and .menu file setup left, under config/ and data/.
    std::string EntryFiles() const {
        // The result holds paths, not contents; a test that cares what is in an entry reads the
        // file itself. Everything under config/ comes before everything under data/, and the
        // expected lists must follow that order.
        std::string out;
        for (const auto& [prefix, root] : {std::pair{"config/", box.config()}, std::pair{"data/", box.data()}})
            for (const auto& f : Tree(root))
                if (f.ends_with(".desktop") || f.ends_with(".directory") || f.ends_with(".menu"))
                    out += prefix + f + "\n";
        return out;
    }
    std::string AutostartExec() const {
        const std::string text = ReadFile(box.config() + "/autostart/fernware-knot.desktop");
        // The newline in the search text makes Exec= match only at the start of a line, so a key
        // that merely ends in Exec is passed over. With "[D]\nExec=a b\n" the match is at 3, the
        // value starts at 3 + 6 = 9, the next newline is at 12, and the length is 12 - 3 - 6 = 3,
        // giving "a b". Without a final newline the length is huge and substr stops at the end of
        // the text.
        const std::size_t at = text.find("\nExec=");
        return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    }

    Sandbox box;
};

// What EntryFiles returns after an installation with an automatic start, when the desktop holds no
// other entries. It is compared as one string, so the order counts: the reminders entry comes
// first because '-' sorts before '.'.
const std::string AllEntries =
    "config/autostart/fernware-knot-reminders.desktop\n"
    "config/autostart/fernware-knot.desktop\n"
    "config/menus/applications-merged/fernware-knot.menu\n"
    "data/applications/fernware-knot/knot.desktop\n"
    "data/applications/fernware-knot/read-me.desktop\n"
    "data/applications/fernware-knot/using-knot.desktop\n"
    "data/desktop-directories/fernware-knot.directory\n";

TEST_F(SetupInstall, InstallsAndUninstallsExactlyWhatItMade) {
    // Files of the user's desktop that are not setup's stay as they are.
    WriteFile(box.config() + "/autostart/other.desktop", "[Desktop Entry]\nType=Application\nName=O\nExec=o\n");
    // The user's file shares the directory data/applications with setup's own subdirectory, so
    // uninstalling must remove the subdirectory and leave its parent.
    fs::create_directories(box.data() + "/applications");
    WriteFile(box.data() + "/applications/mine.desktop", "[Desktop Entry]\nType=Application\nName=M\nExec=m\n");

    const std::string out = Install();
    EXPECT_NE(out.find("Copying: HOLIDAY.DBT  100%"), std::string::npos) << out;
    EXPECT_EQ(Join(Tree(installDir())), InstalledTree());
    for (const std::string& name : AllNames()) {
        // KNOT.HLP lies compressed in the distribution, so this comparison also shows that setup
        // expands a file while copying it.
        const std::string expected =
            name == "KNOT.HLP" ? Sandbox::Contents(name) + std::string(500, '*') : Sandbox::Contents(name);
        EXPECT_EQ(ReadFile(installDir() + "/" + name), expected) << name;
    }
    struct stat st{};
    ASSERT_EQ(::stat((installDir() + "/KNOT.EXE").c_str(), &st), 0);
    // Equal contents are not enough for the program: without the owner's execute bit the menu and
    // autostart entries could not start it.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + installDir() + "\n");
    // The entries of AllEntries, with the user's other.desktop and mine.desktop sorted in among
    // them.
    EXPECT_EQ(EntryFiles(),
              "config/autostart/fernware-knot-reminders.desktop\n"
              "config/autostart/fernware-knot.desktop\n"
              "config/autostart/other.desktop\n"
              "config/menus/applications-merged/fernware-knot.menu\n"
              "data/applications/fernware-knot/knot.desktop\n"
              "data/applications/fernware-knot/read-me.desktop\n"
              "data/applications/fernware-knot/using-knot.desktop\n"
              "data/applications/mine.desktop\n"
              "data/desktop-directories/fernware-knot.directory\n");
    // Without --autostart the entry gets the argument ONCE, the same as with --autostart once;
    // with every, the argument is left out.
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE ONCE");
    EXPECT_NE(ReadFile(box.config() + "/autostart/fernware-knot-reminders.desktop")
                  .find("\nExec=" + installDir() + "/KNOT.EXE --notify\n"),
              std::string::npos);
    // The command changes to the sandbox's root first, because the patterns after it are relative
    // to that directory.
    auto valid = testsupport::RunCommand(
        "cd " + ShellQuote(box.root()) +
        " && desktop-file-validate config/autostart/fernware-knot*.desktop data/applications/fernware-knot/*.desktop "
        "data/desktop-directories/fernware-knot.directory");
    EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out.find("error:"), std::string::npos) << valid.out;
    // The validator can exit with 0 and still print warnings, so the exit code alone would let
    // them pass.
    EXPECT_EQ(valid.out.find("warning:"), std::string::npos) << valid.out;

    // What killed writes left makes no uninstall fail.
    const std::string pid = EndedPid();
    // A temporary file is named after its target, with the writer's process id and a number at the
    // end. As that process has ended, the file counts as abandoned. If uninstall left these two,
    // the installation directory would hold more than the events list, and the applications
    // subdirectory could not be removed.
    WriteFile(installDir() + "/KNOT.EXE.knot.tmp" + pid + "-1", "half a program");
    WriteFile(box.data() + "/applications/fernware-knot/knot.desktop.knot.tmp" + pid + "-3", "[Desktop");
    // Without a terminal to ask on, the events list stays, and the last words say where.
    auto r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Knot! Keepmind! De-Installation Is Complete!\nYour events list KNOTAN.DBF and KNOTAN.DBT is kept in " +
                         installDir() + ".\n");
    EXPECT_EQ(Join(Tree(installDir())), "KNOTAN.DBF\nKNOTAN.DBT\n");
    EXPECT_FALSE(fs::exists(box.ini()));
    EXPECT_FALSE(fs::exists(box.config() + "/knot"));
    EXPECT_EQ(EntryFiles(), "config/autostart/other.desktop\ndata/applications/mine.desktop\n");
    EXPECT_FALSE(fs::exists(box.data() + "/applications/fernware-knot"));
}

// Each case installs afresh and then runs the same uninstall, differing only in whether there is a
// terminal and what is typed on it. Only an explicit y deletes the events list; Enter counts as
// no.
TEST_F(SetupInstall, TheEventsListGoesOnlyWhenTheUserAnswersYes) {
    struct Case {
        const char* name;
        std::string run;  // how setup --uninstall is run
        bool eventsStay;
    };
    const std::string setup = ShellQuote(box.dist() + "/setup") + " --uninstall";
    const auto onTerminal = [&setup](const char* typed) {
        // script runs setup on a pseudo-terminal, so setup sees someone to ask. Its -e passes on
        // setup's exit code, -q drops script's own messages, and /dev/null takes the transcript.
        // The typed text holds a backslash and an n, which printf turns into the Enter key. The
        // command is quoted a second time because script takes it as one argument.
        return "printf '" + std::string(typed) + "' | script -qec " + ShellQuote(setup) + " /dev/null";
    };
    const std::vector<Case> cases = {
        {"no terminal", setup, true},
        {"Enter on the terminal", onTerminal("\\n"), true},
        {"n on the terminal", onTerminal("n\\n"), true},
        {"y on the terminal", onTerminal("y\\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install();
        // The events list now differs from the copy setup made. In the last case it must go all
        // the same: for these files the user's answer decides, whereas other changed files are
        // kept.
        WriteFile(installDir() + "/KNOTAN.DBF", "the user's events");
        auto r = testsupport::RunCommand(c.run);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(fs::exists(installDir() + "/KNOTAN.DBF"), c.eventsStay) << r.out;
        EXPECT_EQ(fs::exists(installDir() + "/KNOTAN.DBT"), c.eventsStay);
        if (c.eventsStay) {
            EXPECT_EQ(ReadFile(installDir() + "/KNOTAN.DBF"), "the user's events");
            EXPECT_NE(r.out.find("Your events list KNOTAN.DBF and KNOTAN.DBT is kept in " + installDir() + "."),
                      std::string::npos) << r.out;
        } else {
            // With the events list gone too, the directory is empty and is itself removed.
            EXPECT_FALSE(fs::exists(installDir()));
        }
        // The question is printed only where there is a terminal, so the first case is left out.
        if (c.run != setup) {
            EXPECT_NE(r.out.find("Delete your events list KNOTAN.DBF and KNOTAN.DBT in"), std::string::npos) << r.out;
        }
        // Events kept by one case would otherwise still lie in the directory when the next case
        // installs.
        fs::remove_all(installDir());
    }
}

// Covers both reasons to keep a file: a directory with no record of an installation, and a record
// whose files have changed since. The files must survive with their contents, and the closing text
// must name them.
TEST_F(SetupInstall, UninstallDeletesNoFileItDidNotWrite) {
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // returns the directory RemoveFrom names
        // The map sorts names by byte, capitals before small letters. So begin() below, the file
        // made read-only, is KNOTAN.DBF in the first case and HOLIDAY.DBT in the second.
        std::map<std::string, std::string> files;  // name -> contents, all of which must stay
        std::string kept;  // the kept text
    };
    const std::string documents = box.home() + "/Documents";
    // Setup compares names without regard to case, so Knot.Exe and readme.doc count as names of
    // the distribution and are reported. notes.txt matches none of them and stays without being
    // mentioned.
    const std::vector<Case> cases = {
        {"a directory of the user's own files of the same names",
         [&] {
             WriteFile(box.ini(), "[REMOVE]\nRemoveFrom=" + documents + "\n");
             return documents;
         },
         {{"readme.doc", "my letter"}, {"Knot.Exe", "my program"}, {"holiday.dbf", "my stay"}, {"KNOTAN.DBF", "my table"},
          {"notes.txt", "other"}},
         "Setup has no record of installing files in " + documents +
             ", so it removed none there; it kept KNOTAN.DBF, Knot.Exe, holiday.dbf and readme.doc."},
        {"an installation whose files the user changed or added to",
         [&] {
             Install("--autostart none");
             return installDir();
         },
         {{"README.DOC", "my own notes"}, {"Knot.Exe", "my program"}, {"HOLIDAY.DBT", "my holidays"}},
         "Setup did not write HOLIDAY.DBT, Knot.Exe and README.DOC in " + box.home() +
             "/KNOT4W as they are now, so it kept them.\nYour events list KNOTAN.DBF and KNOTAN.DBT is kept in " +
             box.home() + "/KNOT4W."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arranging must come before the files are written: in the second case it installs,
        // and only then may the user's contents replace setup's copies, so that they no longer
        // match the record.
        const std::string dir = c.arrange();
        for (const auto& [name, contents] : c.files) WriteFile(dir + "/" + name, contents);
        // A read-only file stays as it is too.
        ::chmod((dir + "/" + c.files.begin()->first).c_str(), 0444);
        auto r = box.Setup("--uninstall");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "Knot! Keepmind! De-Installation Is Complete!\n" + c.kept + "\n");
        for (const auto& [name, contents] : c.files) EXPECT_EQ(ReadFile(dir + "/" + name), contents) << name;
        for (const std::string& name : AllNames()) {
            // In the second case the installed KNOT.EXE must go although the user's Knot.Exe
            // beside it stays; count() tells them apart because the map's keys are case-sensitive.
            // The kept data files are left out, since without a terminal the events list stays.
            if (!c.files.count(name) && !setup::IsKeptDataFile(name)) {
                EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
            }
        }
        EXPECT_FALSE(fs::exists(dir + "/" + std::string(setup::ManifestName)));
        fs::remove_all(dir);
    }
}

// Breaks an installation at different points and checks that the directory, the settings and the
// entries are as they were before it. The failing file is either too big for the process's limit
// or, when big is empty, the record itself.
TEST_F(SetupInstall, AnInstallationWhoseCopiesFailLeavesNothingAndSaysSo) {
    struct Case {
        const char* name;
        std::string big;      // a distribution file made larger than the file size limit
        bool overEarlier;     // over an earlier installation
        std::string failure;  // what the message says about the copy
    };
    const std::string dir = box.home() + "/KNOT4W";
    const std::vector<Case> cases = {
        {"the first copy", "KNOT.EXE", false, "Setup could not write " + dir + "/KNOT.EXE (File too large)."},
        {"a middle copy", "README.DOC", false, "Setup could not write " + dir + "/README.DOC (File too large)."},
        {"the last copy", "HOLIDAY.DBT", false, "Setup could not write " + dir + "/HOLIDAY.DBT (File too large)."},
        {"a middle copy over an earlier installation", "README.DOC", true,
         "Setup could not write " + dir + "/README.DOC (File too large)."},
        {"the record, after every copy is in place", "", false,
         "Setup could not write " + dir + "/KNOTSETUP.LST (Is a directory)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        // Removing the configuration also removes the settings file, so no case starts with an
        // installation recorded by the one before.
        fs::remove_all(box.config());
        fs::remove_all(box.data());
        fs::create_directories(box.config());
        std::string before;
        if (c.overEarlier) {
            // An earlier installation, of files that differ from the new ones.
            for (const std::string& name : AllNames()) WriteFile(box.dist() + "/" + name, "earlier " + name);
            Install();
            for (const std::string& name : AllNames()) WriteFile(box.dist() + "/" + name, Sandbox::Contents(name));
            // Kept to check that a failed installation leaves the earlier record unchanged, byte
            // for byte.
            before = ReadFile(dir + "/" + std::string(setup::ManifestName));
        }
        if (!c.big.empty()) WriteFile(box.dist() + "/" + c.big, std::string(20000, 'x'));
        // A directory in the record's place makes writing the record fail after the copies have
        // succeeded, so setup has to take back a full set of files.
        if (c.big.empty()) fs::create_directories(dir + "/" + std::string(setup::ManifestName));
        const std::string entriesBefore = EntryFiles();
        // The shell counts the limit in blocks of 512 or 1024 bytes, so 8 means 4096 or 8192
        // bytes, and the 20000 bytes written above exceed either. Passing the limit also raises
        // SIGXFSZ, which by default ends a process; the expected message therefore needs setup to
        // survive the signal and see the failed write.
        auto r = testsupport::RunCommand("ulimit -f 8 && " + ShellQuote(box.dist() + "/setup") + " --install 'C:\\KNOT4W'");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "setup: " + setup::InstallFailedText(dir, c.failure) + "\n");
        EXPECT_EQ(r.out.find("Complete"), std::string::npos) << r.out;
        EXPECT_EQ(EntryFiles(), entriesBefore) << "no entry made or changed";
        if (c.overEarlier) {
            EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + dir + "\n");
            for (const std::string& name : AllNames()) EXPECT_EQ(ReadFile(dir + "/" + name), "earlier " + name) << name;
            EXPECT_EQ(ReadFile(dir + "/" + std::string(setup::ManifestName)), before);
            // The distribution's files plus the record: one more entry would be a leftover
            // temporary file or backup.
            EXPECT_EQ(Tree(dir).size(), AllNames().size() + 1) << Join(Tree(dir));
        } else if (c.big.empty()) {
            // Setup did not make this directory, so it must not remove it while taking back its
            // copies.
            EXPECT_EQ(Join(Tree(dir)), std::string(setup::ManifestName) + "/\n") << "only what was there before";
            EXPECT_FALSE(fs::exists(box.ini()));
        } else {
            EXPECT_FALSE(fs::exists(dir)) << Join(Tree(dir));
            EXPECT_FALSE(fs::exists(box.ini()));
        }
        // The distribution is shared by all the cases, so the oversized file must be made normal
        // again before the next one.
        if (!c.big.empty()) WriteFile(box.dist() + "/" + c.big, Sandbox::Contents(c.big));
    }
}

TEST_F(SetupInstall, AFullDiskFailsTheInstallationAndLeavesTheDiskEmpty) {
    // A disk of 64 KiB (a tmpfs, in a mount namespace of the command's own) at the directory;
    // the user's own (a tmpfs is everybody's, 1777, unless told otherwise).
    if (testsupport::RunCommand("unshare -rm true").exitCode != 0) GTEST_SKIP() << "no mount namespaces here";
    const std::string dir = box.root() + "small";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string big;
    };
    for (const Case& c : {Case{"the first copy", "KNOT.EXE"}, Case{"a middle copy", "README.DOC"}}) {
        SCOPED_TRACE(c.name);
        WriteFile(box.dist() + "/" + c.big, std::string(100000, 'x'));
        // The 64 KiB are 65536 bytes, too few for the 100000 of the big file. The semicolon after
        // setup lets the status and the listing follow a failure, and the listing must run in here
        // because the mount is not visible outside the namespace.
        const std::string inside = "mount -t tmpfs -o size=64k,mode=0755 tmpfs " + ShellQuote(dir) + " && " +
                                   ShellQuote(box.dist() + "/setup") + " --install " + ShellQuote(dir) +
                                   "; echo \"status $?\"; ls -A " + ShellQuote(dir);
        // -r maps the user to root in a user namespace and -m gives a mount namespace, so mount
        // needs no real privileges and the small disk vanishes with the command.
        auto r = testsupport::RunCommand("unshare -rm sh -c " + ShellQuote(inside));
        EXPECT_NE(r.out.find("status 1\n"), std::string::npos) << r.out << r.err;
        // The text "status 1\n" is 9 characters long, so the rest is exactly what ls printed.
        EXPECT_EQ(r.out.substr(r.out.find("status 1\n") + 9), "") << "nothing stays on the full disk";
        EXPECT_NE(r.err.find("(No space left on device). The installation of Knot! Keepmind! in " + dir + " failed"),
                  std::string::npos) << r.err;
        EXPECT_EQ(EntryFiles(), "");
        EXPECT_FALSE(fs::exists(box.ini()));
        WriteFile(box.dist() + "/" + c.big, Sandbox::Contents(c.big));
    }
}

// A foreign entry does not fail the installation: setup still exits with 0, leaves the entry as it
// is, names it on the error output and installs the rest.
TEST_F(SetupInstall, AnEntryOfAnotherProgramInSetupsPlaceIsReported) {
    const std::string foreign = box.config() + "/autostart/fernware-knot.desktop";
    const std::string text = "[Desktop Entry]\nType=Application\nName=Knot!\nExec=something-else\n";
    WriteFile(foreign, text);
    const std::string pid = EndedPid();
    WriteFile(installDir() + "/KNOT.EXE.knot.tmp" + pid + "-2", "half a program");
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "setup: " + setup::ForeignEntriesText({foreign}) + "\n");
    EXPECT_NE(r.err.find("Setup did not write " + foreign), std::string::npos);
    EXPECT_EQ(ReadFile(foreign), text);
    EXPECT_EQ(Join(Tree(installDir())), InstalledTree()) << "the leftover of a killed copy is gone";
}

TEST_F(SetupInstall, ReinstallingKeepsTheDataAndFollowsTheAutostartChoice) {
    Install();
    // The user's data, and a newer distribution: the program's files are replaced, the data kept.
    for (const std::string& name : AllNames()) {
        // Only the data files get the user's contents. A changed program file would make the next
        // installation fail, as the later part of this test shows.
        if (setup::IsKeptDataFile(name)) WriteFile(installDir() + "/" + name, "the user's " + name);
        WriteFile(box.dist() + "/" + name, "newer " + name);
    }
    Install("--autostart every");
    for (const std::string& name : AllNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(installDir() + "/" + name), (setup::IsKeptDataFile(name) ? "the user's " : "newer ") + name);
    }
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE");
    // A program file the user changed is not replaced: the installation fails, changing nothing.
    WriteFile(installDir() + "/README.DOC", "the user's notes");
    const std::string record = ReadFile(installDir() + "/" + std::string(setup::ManifestName));
    // The distribution now differs from the installed "newer" files, so a file replaced in spite
    // of the refusal would show.
    for (const std::string& name : AllNames()) WriteFile(box.dist() + "/" + name, Sandbox::Contents(name));
    // The entry currently has no ONCE, so asking for once here would show below if setup wrote the
    // entries before it refused.
    auto refused = box.Setup("--install 'C:\\KNOT4W' --autostart once");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "setup: " + setup::InstallFailedText(installDir(), "Setup did not write " + installDir() +
                                                                         "/README.DOC, or it was changed since, so Setup will not replace it.") +
                               "\n");
    EXPECT_EQ(ReadFile(installDir() + "/README.DOC"), "the user's notes");
    EXPECT_EQ(ReadFile(installDir() + "/KNOT.EXE"), "newer KNOT.EXE");
    EXPECT_EQ(ReadFile(installDir() + "/" + std::string(setup::ManifestName)), record);
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE") << "the entries as they were";
    // With the changed file gone nothing stands in the way, and the installations below succeed; a
    // missing program file is simply copied again.
    fs::remove(installDir() + "/README.DOC");
    EXPECT_EQ(EntryFiles(), AllEntries);
    // No automatic start leaves the earlier one in place.
    Install("--autostart once");
    Install("--autostart none");
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE ONCE");
    // The data of a fresh directory come from the distribution.
    auto r = box.Setup("--install " + ShellQuote(box.root() + "second/level"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(box.root() + "second/level/KNOTAN.DBF"), Sandbox::Contents("KNOTAN.DBF"));
    // The settings file records one directory, the latest; the first installation is no longer
    // named in it.
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + box.root() + "second/level\n");
}

// Setup is started from / and given its own directory with a trailing slash, so it must recognize
// the place by its path and not by the current directory. The entries and the settings are still
// written.
TEST_F(SetupInstall, InstallingFromTheInstallationDirectoryCopiesNothing) {
    struct stat before{}, after{};
    ASSERT_EQ(::stat((box.dist() + "/KNOT.EXE").c_str(), &before), 0);
    auto r = testsupport::RunCommand("cd / && " + ShellQuote(box.dist() + "/setup") + " --install " +
                                     ShellQuote(box.dist() + "/"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Copying"), std::string::npos) << r.out;
    ASSERT_EQ(::stat((box.dist() + "/KNOT.EXE").c_str(), &after), 0);
    // A file replaced by a new one would have another inode number, even with the same contents.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(EntryFiles(), AllEntries);
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + box.dist() + "\n");
}

TEST_F(SetupInstall, UninstallKeepsTheUsersFilesAndNamesOne) {
    Install();
    WriteFile(installDir() + "/MYLIST.DBF", "mine");
    auto r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 0);
    // The directory can not be removed, yet the uninstallation counts as done: it exits with 0,
    // and the entries and the settings file are gone. The message names the user's file rather
    // than the events list that also stays.
    EXPECT_EQ(r.err, "setup: Can not remove subdirectory " + installDir() +
                         " because it contains files, including MYLIST.DBF.\n");
    EXPECT_EQ(Join(Tree(installDir())), "KNOTAN.DBF\nKNOTAN.DBT\nMYLIST.DBF\n");
    EXPECT_EQ(EntryFiles(), "");
    EXPECT_FALSE(fs::exists(box.ini()));
    // Nothing is recorded any more.
    r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Can Not Uninstall"), std::string::npos) << r.err;
}

TEST_F(SetupInstall, UninstallRefusesDangerousDirectoriesAndTouchesNothing) {
    Install();
    const std::string home = box.home();
    // The home directory gets a file with one of the distribution's names, so an uninstall that
    // accepted home would have something to delete.
    WriteFile(home + "/KNOT.EXE", "the user's own");
    // The path with .. leads to the real installation and is refused all the same, as is the
    // relative name. The message repeats the text just as the settings file has it.
    for (const std::string& removeFrom : {std::string("/"), home, home + "/", installDir() + "/../KNOT4W", std::string("KNOT4W")}) {
        SCOPED_TRACE(removeFrom);
        WriteFile(box.ini(), "[REMOVE]\nRemoveFrom=" + removeFrom + "\n");
        auto r = box.Setup("--uninstall");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("will not remove files from " + removeFrom), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + removeFrom + "\n");
        EXPECT_EQ(ReadFile(home + "/KNOT.EXE"), "the user's own");
        EXPECT_EQ(Join(Tree(installDir())), InstalledTree());
        EXPECT_EQ(EntryFiles(), AllEntries);
    }
}

TEST_F(SetupInstall, ADamagedFileFailsTheInstallation) {
    // The length is given because the text holds zero bytes, and a plain C string would end at the
    // first. The literal is split before the A because A is a hexadecimal digit and would
    // otherwise become part of \x33.
    WriteFile(box.dist() + "/README.DOC", std::string("SZDD\x88\xF0\x27\x33" "A\0\x40\0\0\0\xFF", 15));
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Setup could not copy README.DOC: the file " + box.dist() + "/README.DOC is damaged."),
              std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(installDir()));
    EXPECT_EQ(EntryFiles(), "");
}

TEST_F(SetupInstall, ASettingsFileThatCanNotBeWrittenIsReported) {
    // With a plain file of that name in the way, the settings directory can not be made, so the
    // place of the installation can not be recorded.
    WriteFile(box.config() + "/knot", "a file where the settings directory should be");
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Setup can not uninstall Knot! Keepmind! later"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Installation Is Complete"), std::string::npos) << r.out;
}

TEST_F(SetupInstall, OneSetupAtATime) {
    setup::SetupLock held;
    ASSERT_TRUE(held.held());
    // The lock only stands in the way of the setup started below if both processes use the same
    // file, so the path is checked first.
    EXPECT_EQ(setup::SetupLock::LockPath(), box.root() + "runtime/knot-setup.lock");
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "setup: another setup is running\n");
    EXPECT_FALSE(fs::exists(installDir()));
    r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(SetupInstall, CommandLine) {
    auto r = box.Setup("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--install DIR [--autostart once|every|none]"), std::string::npos);
    // Mistakes on the command line exit with 2, unlike an installation that was tried and failed,
    // which exits with 1.
    for (const char* bad : {"--bogus", "--install", "--autostart once", "--install x --autostart sometimes",
                            "--install x --uninstall"}) {
        SCOPED_TRACE(bad);
        r = box.Setup(bad);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("try 'setup --help'"), std::string::npos) << r.err;
    }
    // Without these variables there is no display for the windowed setup, so setup started with no
    // arguments must point to the command line form instead.
    r = testsupport::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(box.dist() + "/setup"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("setup --install DIR"), std::string::npos) << r.err;
    // The arguments are well formed but only drive C: has a place here, so this is a failure with
    // 1 and not a usage error with 2.
    r = box.Setup("--install 'D:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(box.ini()));
}

}  // namespace
