// Tests of setup's steps: the installation directory, kept files, progress, command texts, uninstall rules.
#include "setup/InstallCopy.h"
#include "setup/SetupSteps.h"
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using setuptest::Join;
namespace fs = std::filesystem;

// Each row is typed, made, compared and undone against the same sandbox tree, so a row neither
// depends on an earlier one nor leaves anything for a later one.
TEST(SetupSteps, InstallDirectoriesAreMadeAsTyped) {
    setuptest::Sandbox box;
    fs::current_path(box.root());
    const std::string home = box.home();
    // The directory exists in lower case while the first row types KNOT4W. The expected result is
    // the existing knot4w, so the name is matched without regard to case and no second directory
    // appears beside it.
    fs::create_directories(home + "/knot4w");
    // A plain file, so that a path leading through it ("C:\afile\sub") meets something that is not
    // a directory.
    testsupport::WriteFile(home + "/afile", "x");
    struct Row {
        const char* name;
        std::string typed;
        // The path in Linux form that must come back, or nullopt when the typed text must be
        // refused.
        std::optional<std::string> expected;
    };
    // Drive C: stands for the sandbox's home, so "c:\deep\er\" becomes home + "/deep/er". The two
    // rows with a new first level (newone, fresh) are refused at a later part of the path, and the
    // tree comparison at the end of the loop catches a first level that was left behind.
    const Row rows[] = {
        {"drive C: is home", "C:\\KNOT4W", home + "/knot4w"},
        {"two levels made", "c:\\deep\\er\\", home + "/deep/er"},
        {"doubled separators", "C:\\\\one\\\\two", home + "/one/two"},
        {"Linux path", box.root() + "other/two/levels", box.root() + "other/two/levels"},
        {"leading backslash is relative", "\\rel\\dir", box.root() + "rel/dir"},
        {"another drive is missing", "D:\\KNOT4W", std::nullopt},
        {"home itself", "C:\\", std::nullopt},
        {"root", "/", std::nullopt},
        {"dot dot", "C:\\a\\..\\b", std::nullopt},
        {"a file in the way", "C:\\afile\\sub", std::nullopt},
        {"quote", "C:\\say \"hi\"", std::nullopt},
        {"too long for RemoveFrom", box.root() + std::string(240, 'x'), std::nullopt},
        {"too long after a level it made", "C:\\newone\\" + std::string(240, 'x'), std::nullopt},
        {"dot dot after a new level", "C:\\fresh\\..\\b", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A successful call leaves the process inside the directory it made, which is then
        // removed. Without going back to the root first, the "\rel\dir" row, which resolves
        // against the current directory, would not land under the sandbox.
        fs::current_path(box.root());
        const std::string before = Join(setuptest::Tree(box.root()));
        std::vector<std::string> dirs;
        // The second argument receives the directories this call created. For "c:\deep\er\" these
        // are deep and er. For the existing knot4w there is nothing to undo, and the tree
        // comparison fails if the undoing takes it away.
        const auto made = setup::MakeInstallDir(row.typed, &dirs);
        EXPECT_EQ(made, row.expected);
        if (made) {
            EXPECT_TRUE(fs::is_directory(*made));
            // SameDirectory compares the places rather than the spelling, so a sandbox path that
            // runs through a symbolic link still matches.
            EXPECT_TRUE(setup::SameDirectory(fs::current_path().string(), *made));
            // What it made goes again, and only that.
            setup::RemoveMadeDirectories(dirs);
        }
        EXPECT_EQ(Join(setuptest::Tree(box.root())), before) << "a refused or undone path leaves no directory";
    }
}

// A null list of made directories is passed here because each row is refused. What is under test
// is the third argument, the refusal with its reason and its notMade flag.
TEST(SetupSteps, ARefusedInstallationDirectorySaysWhatIsWrong) {
    setuptest::Sandbox box;
    fs::current_path(box.root());
    struct Row {
        const char* name;
        std::string typed;
        std::string reason;  // part of the reason given
        // True in the row for drive D: alone. The other refusals reject the path for what it is,
        // and their rows keep the default of false.
        bool notMade = false;
    };
    const Row rows[] = {
        {"a double quote", "C:\\say \"hi\"", "its name holds a double quote"},
        {"a line break", "C:\\two\nlines", "its name holds a line break"},
        {"a carriage return", "C:\\two\rlines", "its name holds a line break"},
        {"a tab", "C:\\a\tb", "its name holds a control character"},
        {"dot dot", "C:\\a\\..\\b", "its name holds \"..\""},
        {"another drive", "D:\\KNOT4W", "there is no drive D:", true},
        {"the root", "/", "it is the root directory"},
        {"the home directory", "C:\\", "it is your home directory"},
        {"too long", box.root() + std::string(240, 'x'), "longer than 238 characters"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setup::InstallDirRefusal refusal;
        EXPECT_EQ(setup::MakeInstallDir(row.typed, nullptr, &refusal), std::nullopt);
        // The expected text is searched for as a part of the reason, so the wording around it may
        // change without breaking the row.
        EXPECT_NE(refusal.reason.find(row.reason), std::string::npos) << refusal.reason;
        EXPECT_EQ(refusal.notMade, row.notMade);
    }
}

// Directories of another user (nobody), or that others can write: setup installs into none of
// them, nor below them, and makes nothing there. Needs root, to give directories away.
TEST(SetupSteps, DirectoriesOthersCanChangeAreRefusedWithWhy) {
    // Giving a directory to another user with chown needs root, so an ordinary user's run skips
    // the test instead of failing it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make directories of another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    setuptest::Sandbox box;
    const std::string root = box.root();
    // The mode is set by a separate chmod because the umask would take bits away at creation: with
    // umask 022, a directory asked for as 0777 would come out as 0755. A group of -1 tells chown
    // to leave the group as it is.
    auto makeDir = [](const std::string& path, mode_t mode, uid_t owner) {
        fs::create_directories(path);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    };
    // Each directory differs from an acceptable one in a single respect. This one has the harmless
    // mode 0755 and is refused for its owner alone, while "open" belongs to root and is refused
    // for its mode alone.
    makeDir(root + "theirs", 0755, nobody->pw_uid);
    makeDir(root + "open", 0777, 0);
    // In a sticky directory other users can add entries but can not rename or remove ours. A new
    // directory below it is therefore accepted, while installing straight into it is refused.
    makeDir(root + "sticky", 01777, 0);
    makeDir(root + "group", 0775, 0);
    // A group of others (the user's own private group would be no others).
    const group* users = ::getgrnam("users");
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(::chown((root + "group").c_str(), static_cast<uid_t>(-1), users->gr_gid), 0);
    // This has the same mode 0775 as "group" but keeps the group it was created with, so the pair
    // shows that the group decides and not the group write bit by itself.
    makeDir(root + "private", 0775, 0);
    makeDir(root + "mine", 0700, 0);
    // A link of another user, which they may turn elsewhere at any time, and one of ours into
    // a directory everybody writes.
    ASSERT_EQ(::symlink((root + "mine").c_str(), (root + "theirlink").c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it and give away "mine",
    // which later rows need as a directory of our own.
    ASSERT_EQ(::lchown((root + "theirlink").c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::symlink((root + "open").c_str(), (root + "mylink").c_str()), 0);
    const std::string nobodyName = "user " + std::string(nobody->pw_name);
    struct Row {
        const char* name;
        std::string typed;
        std::string reason;  // empty: installed there
    };
    const Row rows[] = {
        {"in a directory of another user", root + "theirs/knot", root + "theirs belongs to " + nobodyName},
        {"a directory of another user", root + "theirs", root + "theirs belongs to " + nobodyName},
        {"in a directory everybody writes", root + "open/a/b", root + "open can be written by every user (mode 0777)"},
        {"a directory everybody writes", root + "open", root + "open can be written by every user (mode 0777)"},
        {"in a group's directory", root + "group/knot",
         root + "group can be written by the members of group users (mode 0775)"},
        {"in one's own private group's directory", root + "private/knot", ""},
        {"in a sticky directory", root + "sticky/knot", ""},
        {"a sticky directory itself", root + "sticky", root + "sticky can be written by every user (mode 1777)"},
        {"through another user's link", root + "theirlink/knot",
         root + "theirlink is a symbolic link that belongs to " + nobodyName},
        {"through a link into a directory everybody writes", root + "mylink/knot",
         root + "open can be written by every user (mode 0777)"},
        {"a directory of one's own", root + "mine", ""},
        {"in a directory of one's own", root + "mine/knot", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::current_path(root);
        // Taken before each row, since rows with an empty reason do create directories, which must
        // be gone again when the row ends.
        const std::string before = Join(setuptest::Tree(root));
        std::vector<std::string> made;
        setup::InstallDirRefusal refusal;
        const auto dir = setup::MakeInstallDir(row.typed, &made, &refusal);
        if (row.reason.empty()) {
            EXPECT_TRUE(dir.has_value()) << refusal.reason;
            // For the row "mine" the directory was there beforehand and has to survive this, while
            // for "mine/knot" the new level has to go. The comparison below checks both.
            setup::RemoveMadeDirectories(made);
        } else {
            EXPECT_EQ(dir, std::nullopt);
            EXPECT_NE(refusal.reason.find(row.reason), std::string::npos) << refusal.reason;
            EXPECT_FALSE(refusal.notMade);
        }
        EXPECT_EQ(Join(setuptest::Tree(root)), before) << "nothing is left made";
    }
    // The command line says the same, and installs nothing.
    box.MakeDistribution(std::vector<std::string>(setup::DistributionFiles.begin(), setup::DistributionFiles.end()),
                         true);
    // The same refusal is followed through the real program: exit code 1, the reason on standard
    // error, no directory, and no settings file that would record an installation.
    const auto r = box.Setup("--install " + testsupport::ShellQuote(root + "open/knot"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("setup: can not install into '" + root + "open/knot': " + root +
                         "open can be written by every user (mode 0777)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(root + "open/knot"));
    EXPECT_FALSE(fs::exists(box.ini()));
}

TEST(SetupSteps, KeptDataFilesAndProgress) {
    std::string kept;
    for (std::string_view name : setup::DistributionFiles)
        if (setup::IsKeptDataFile(name)) kept += std::string(name) + " ";
    // The names come out in the order of DistributionFiles, so reordering that list changes this
    // text as well as adding or dropping a kept file does.
    EXPECT_EQ(kept, "KNOTAN.DBF KNOTAN.DBT KNOTQ.DBF HOLIDAY.DBF HOLIDAY.DBT ");
    EXPECT_TRUE(setup::IsKeptDataFile("knotan.dbf"));

    std::string percents;
    for (int done = 1; done <= static_cast<int>(setup::DistributionFiles.size()); ++done)
        percents += std::to_string(setup::ProgressPercent(done)) + " ";
    // Percentages are cut off, not rounded: 5 of 12 files is 41.67 and shows 41, and 11 of 12 is
    // 91.67 and shows 91. 100 appears with the last file and not before.
    EXPECT_EQ(percents, "8 16 25 33 41 50 58 66 75 83 91 100 ");
}

TEST(SetupSteps, ProgramGroupCommandTexts) {
    const std::string dir = "/home/u/KNOT4W";
    // Each AddItem comes after a DeleteItem of the same title, so sending the commands a second
    // time replaces the items instead of doubling them.
    const std::string groups =
        "[creategroup(Knot!, knot)]\n"
        "[DeleteItem(Knot!)]\n"
        "[AddItem(/home/u/KNOT4W\\KNOT.EXE, Knot! )]\n"
        "[DeleteItem(Read Me)]\n"
        "[AddItem(NOTEPAD.EXE /home/u/KNOT4W\\README.DOC, Read Me, /home/u/KNOT4W\\KNOTRM.ICO )]\n"
        "[DeleteItem(Using KNOT!)]\n"
        "[AddItem(/home/u/KNOT4W\\KNOT.HLP, Using KNOT!, /home/u/KNOT4W\\KNOTHLP.ICO )]\n";
    const std::string startup = "[creategroup(Startup)]\n[DeleteItem(Knot!)]\n";
    // The notifier starts beside the window.
    const std::string notifier =
        "[DeleteItem(Knot! Reminders)]\n[AddItem(/home/u/KNOT4W\\KNOT.EXE --notify, Knot! Reminders )]\n";
    // The two autostart modes differ in the ONCE argument of the Startup entry and in nothing
    // else. The Startup commands come first, so the program group is the last one worked on.
    EXPECT_EQ(Join(setup::ProgramGroupCommands(dir, setup::AutostartMode::OnceADay)),
              startup + "[AddItem(/home/u/KNOT4W\\KNOT.EXE ONCE, Knot! )]\n" + notifier + groups);
    EXPECT_EQ(Join(setup::ProgramGroupCommands(dir, setup::AutostartMode::EveryStart)),
              startup + "[AddItem(/home/u/KNOT4W\\KNOT.EXE, Knot! )]\n" + notifier + groups);
    // Without autostart the Startup group is not mentioned at all.
    EXPECT_EQ(Join(setup::ProgramGroupCommands(dir, setup::AutostartMode::NoAutostart)), groups);
    EXPECT_EQ(Join(setup::RemoveGroupCommands()),
              "[showgroup(Startup,1)]\n[DeleteItem(Knot!)]\n[DeleteItem(Knot! Reminders)]\n[showgroup(Startup,6)]\n"
              "[DeleteGroup(Knot!)]\n");
    // A directory with a comma travels in quotes.
    EXPECT_EQ(setup::ProgramGroupCommands("/a, b", setup::AutostartMode::EveryStart)[2],
              "[AddItem(\"/a, b\\KNOT.EXE\", Knot! )]");
}

TEST(SetupSteps, UninstallRefusesDirectoriesItWouldNotInstallInto) {
    setuptest::Sandbox box;
    fs::create_directories(box.home() + "/KNOT4W");
    fs::create_symlink(box.home(), box.root() + "homelink");
    struct Row {
        const char* name;
        std::string removeFrom;
        // There are three outcomes: nullopt lets the removal go on, an empty text refuses without
        // a message, as when nothing is installed, and "msg" refuses with a message.
        std::optional<std::string> refusal;  // "msg" for a message
    };
    const Row rows[] = {
        {"not installed", "", ""},
        {"root", "/", "msg"},
        {"home", box.home(), "msg"},
        {"home with slash", box.home() + "/", "msg"},
        {"drive C: root", "C:\\", "msg"},
        {"link to home", box.root() + "homelink", "msg"},
        {"dot dot", box.home() + "/KNOT4W/../KNOT4W", "msg"},
        {"relative", "KNOT4W", "msg"},
        {"missing drive", "D:\\KNOT4W", "msg"},
        {"installation", box.home() + "/KNOT4W", std::nullopt},
        {"installation by drive", "C:\\KNOT4W", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto refusal = setup::RemoveFromRefusal(row.removeFrom);
        // This has to be an ASSERT, since the lines below read both optionals and rely on their
        // being filled or empty together.
        ASSERT_EQ(refusal.has_value(), row.refusal.has_value());
        if (!refusal) continue;
        if (*row.refusal == "msg") {
            // The message must quote the setting as it was written, for example "C:\" and not the
            // home directory it stands for.
            EXPECT_NE(refusal->find(row.removeFrom), std::string::npos) << *refusal;
        } else {
            EXPECT_EQ(*refusal, "");
        }
    }
}

TEST(SetupSteps, RemoveInstallDirNamesWhatStays) {
    setuptest::Sandbox box;
    const std::string dir = box.root() + "inst";
    fs::create_directories(dir);
    EXPECT_EQ(setup::RemoveInstallDir(dir), "");
    EXPECT_FALSE(fs::exists(dir));
    fs::create_directories(dir + "/sub");
    // With a subdirectory but no file inside, there is no file name to give, so the shorter
    // message is used.
    EXPECT_EQ(setup::RemoveInstallDir(dir), "Can not remove subdirectory " + dir + "!");
    testsupport::WriteFile(dir + "/ZLIST.DBF", "z");
    testsupport::WriteFile(dir + "/KNOTARCH.DBF", "a");
    // KNOTARCH.DBF is named although ZLIST.DBF was written first, so the file named does not
    // follow the order of creation.
    EXPECT_EQ(setup::RemoveInstallDir(dir),
              "Can not remove subdirectory " + dir + " because it contains files, including KNOTARCH.DBF.");
    // A directory that is already gone counts as removed, so an uninstallation can be repeated.
    EXPECT_EQ(setup::RemoveInstallDir(box.root() + "gone"), "");
}

TEST(SetupInstallCopy, ACommitThatFailsPartWayPutsTheEarlierFilesBack) {
    setuptest::Sandbox box;
    const std::vector<std::string> names(setup::DistributionFiles.begin(), setup::DistributionFiles.end());
    const std::string dir = box.root() + "install";
    fs::create_directories(dir);
    for (const std::string& name : names) testsupport::WriteFile(box.dist() + "/" + name, "earlier " + name);
    {
        // The block ends this first copy before the second one starts on the same directory.
        setup::InstallCopy earlier(box.dist(), dir);
        for (const std::string& name : names) ASSERT_NE(earlier.Stage(name), setup::CopyOutcome::Failed) << earlier.failure();
        ASSERT_TRUE(earlier.Commit()) << earlier.failure();
    }
    const std::string record = dir + "/" + std::string(setup::ManifestName);
    const std::string before = Join(setuptest::Tree(dir));
    for (const std::string& name : names) testsupport::WriteFile(box.dist() + "/" + name, "newer " + name);
    setup::InstallCopy copy(box.dist(), dir);
    // Staging finishes while the record is still an ordinary file. The obstacle is put there
    // afterwards, so the failure falls inside Commit, when program files have already been
    // replaced.
    for (const std::string& name : names) ASSERT_NE(copy.Stage(name), setup::CopyOutcome::Failed) << copy.failure();
    // Every program file is put in place before the record, whose place is taken now.
    fs::remove(record);
    // A file can not be renamed over a directory, which makes the last step of the commit fail
    // with "Is a directory" even for root, whom missing permissions would not stop.
    fs::create_directory(record);
    EXPECT_FALSE(copy.Commit());
    EXPECT_EQ(copy.failure(), "Setup could not write " + record + " (Is a directory).");
    // Contents are compared, not just presence: a file still reading "newer ..." would mean that
    // the rollback missed it.
    for (const std::string& name : names) EXPECT_EQ(testsupport::ReadFile(dir + "/" + name), "earlier " + name) << name;
    fs::remove(record);
    // Tree lists names and not contents, so an empty file is enough to stand in for the removed
    // record. The copy object is still alive here, so its temporary files must have gone by the
    // time Commit returned, not in its destructor.
    testsupport::WriteFile(record, "");
    EXPECT_EQ(Join(setuptest::Tree(dir)), before) << "nothing beside the files";
}

}  // namespace
