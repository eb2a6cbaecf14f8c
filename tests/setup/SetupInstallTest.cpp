// Black-box tests of setup --install and --uninstall in a home and XDG directories of the test's own.
#include "setup/SetupLock.h"
#include "setup/SetupSteps.h"
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using setuptest::Join;
using setuptest::Sandbox;
using setuptest::Tree;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::WriteFile;
namespace fs = std::filesystem;

std::vector<std::string> AllNames() { return {setup::DistributionFiles.begin(), setup::DistributionFiles.end()}; }

class SetupInstall : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeDistribution(AllNames(), true);
        // One file of the distribution is compressed, as on the old disks.
        WriteFile(box.root() + "KNOT.HLP", Sandbox::Contents("KNOT.HLP") + std::string(500, '*'));
        auto r = testsupport::RunCommand("cd " + ShellQuote(box.root()) + " && mscompress KNOT.HLP && mv KNOT.HLP_ " +
                                         ShellQuote(box.dist() + "/KNOT.HLP"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    std::string installDir() const { return box.home() + "/KNOT4W"; }
    std::string Install(const std::string& extra = "") {
        auto r = box.Setup("--install 'C:\\KNOT4W' " + extra);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r.out;
    }
    // Every .desktop, .directory and .menu file setup left, under config/ and data/.
    std::string EntryFiles() const {
        std::string out;
        for (const auto& [prefix, root] : {std::pair{"config/", box.config()}, std::pair{"data/", box.data()}})
            for (const auto& f : Tree(root))
                if (f.ends_with(".desktop") || f.ends_with(".directory") || f.ends_with(".menu"))
                    out += prefix + f + "\n";
        return out;
    }
    std::string AutostartExec() const {
        const std::string text = ReadFile(box.config() + "/autostart/fernware-knot.desktop");
        const std::size_t at = text.find("\nExec=");
        return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    }

    Sandbox box;
};

const std::string AllEntries =
    "config/autostart/fernware-knot.desktop\n"
    "config/menus/applications-merged/fernware-knot.menu\n"
    "data/applications/fernware-knot/knot.desktop\n"
    "data/applications/fernware-knot/read-me.desktop\n"
    "data/applications/fernware-knot/using-knot.desktop\n"
    "data/desktop-directories/fernware-knot.directory\n";

TEST_F(SetupInstall, InstallsAndUninstallsExactlyWhatItMade) {
    // Files of the user's desktop that are not setup's stay as they are.
    WriteFile(box.config() + "/autostart/other.desktop", "[Desktop Entry]\nType=Application\nName=O\nExec=o\n");
    fs::create_directories(box.data() + "/applications");
    WriteFile(box.data() + "/applications/mine.desktop", "[Desktop Entry]\nType=Application\nName=M\nExec=m\n");

    const std::string out = Install();
    EXPECT_NE(out.find("Copying: HOLIDAY.DBT  100%"), std::string::npos) << out;
    std::vector<std::string> sorted = AllNames();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Join(Tree(installDir())), Join(sorted));
    for (const std::string& name : AllNames()) {
        const std::string expected =
            name == "KNOT.HLP" ? Sandbox::Contents(name) + std::string(500, '*') : Sandbox::Contents(name);
        EXPECT_EQ(ReadFile(installDir() + "/" + name), expected) << name;
    }
    struct stat st{};
    ASSERT_EQ(::stat((installDir() + "/KNOT.EXE").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + installDir() + "\n");
    EXPECT_EQ(EntryFiles(),
              "config/autostart/fernware-knot.desktop\n"
              "config/autostart/other.desktop\n"
              "config/menus/applications-merged/fernware-knot.menu\n"
              "data/applications/fernware-knot/knot.desktop\n"
              "data/applications/fernware-knot/read-me.desktop\n"
              "data/applications/fernware-knot/using-knot.desktop\n"
              "data/applications/mine.desktop\n"
              "data/desktop-directories/fernware-knot.directory\n");
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE ONCE");
    auto valid = testsupport::RunCommand(
        "cd " + ShellQuote(box.root()) +
        " && desktop-file-validate config/autostart/fernware-knot.desktop data/applications/fernware-knot/*.desktop "
        "data/desktop-directories/fernware-knot.directory");
    EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out.find("error:"), std::string::npos) << valid.out;
    EXPECT_EQ(valid.out.find("warning:"), std::string::npos) << valid.out;

    // The help viewer's index, read-only, goes with the program.
    WriteFile(installDir() + "/KNOT.GID", "index");
    ::chmod((installDir() + "/KNOT.GID").c_str(), 0444);
    auto r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(installDir()));
    EXPECT_FALSE(fs::exists(box.ini()));
    EXPECT_FALSE(fs::exists(box.config() + "/knot"));
    EXPECT_EQ(EntryFiles(), "config/autostart/other.desktop\ndata/applications/mine.desktop\n");
}

TEST_F(SetupInstall, ReinstallingKeepsTheDataAndFollowsTheAutostartChoice) {
    Install();
    for (const std::string& name : AllNames()) WriteFile(installDir() + "/" + name, "the user's " + name);
    Install("--autostart every");
    for (const std::string& name : AllNames()) {
        SCOPED_TRACE(name);
        const bool kept = setup::IsKeptDataFile(name);
        EXPECT_EQ(ReadFile(installDir() + "/" + name) == "the user's " + name, kept);
    }
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE");
    EXPECT_EQ(EntryFiles(), AllEntries);
    // No automatic start leaves the earlier one in place.
    Install("--autostart once");
    Install("--autostart none");
    EXPECT_EQ(AutostartExec(), installDir() + "/KNOT.EXE ONCE");
    // The data of a fresh directory come from the distribution.
    auto r = box.Setup("--install " + ShellQuote(box.root() + "second/level"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(box.root() + "second/level/KNOTAN.DBF"), Sandbox::Contents("KNOTAN.DBF"));
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + box.root() + "second/level\n");
}

TEST_F(SetupInstall, InstallingFromTheInstallationDirectoryCopiesNothing) {
    struct stat before{}, after{};
    ASSERT_EQ(::stat((box.dist() + "/KNOT.EXE").c_str(), &before), 0);
    auto r = testsupport::RunCommand("cd / && " + ShellQuote(box.dist() + "/setup") + " --install " +
                                     ShellQuote(box.dist() + "/"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Copying"), std::string::npos) << r.out;
    ASSERT_EQ(::stat((box.dist() + "/KNOT.EXE").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(EntryFiles(), AllEntries);
    EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + box.dist() + "\n");
}

TEST_F(SetupInstall, UninstallKeepsTheUsersFilesAndNamesOne) {
    Install();
    WriteFile(installDir() + "/MYLIST.DBF", "mine");
    auto r = box.Setup("--uninstall");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "setup: Can not remove subdirectory " + installDir() +
                         " because it contains files, including MYLIST.DBF.\n");
    EXPECT_EQ(Join(Tree(installDir())), "MYLIST.DBF\n");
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
    WriteFile(home + "/KNOT.EXE", "the user's own");
    for (const std::string& removeFrom : {std::string("/"), home, home + "/", installDir() + "/../KNOT4W", std::string("KNOT4W")}) {
        SCOPED_TRACE(removeFrom);
        WriteFile(box.ini(), "[REMOVE]\nRemoveFrom=" + removeFrom + "\n");
        auto r = box.Setup("--uninstall");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("will not remove files from " + removeFrom), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(box.ini()), "[REMOVE]\nRemoveFrom=" + removeFrom + "\n");
        EXPECT_EQ(ReadFile(home + "/KNOT.EXE"), "the user's own");
        EXPECT_EQ(Tree(installDir()).size(), setup::DistributionFiles.size());
        EXPECT_EQ(EntryFiles(), AllEntries);
    }
}

TEST_F(SetupInstall, ADamagedFileFailsItsCopyAndTheRestGoOn) {
    WriteFile(box.dist() + "/README.DOC", std::string("SZDD\x88\xF0\x27\x33" "A\0\x40\0\0\0\xFF", 15));
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("could not copy README.DOC"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(installDir() + "/README.DOC"));
    EXPECT_EQ(Tree(installDir()).size(), setup::DistributionFiles.size() - 1);
}

TEST_F(SetupInstall, ASettingsFileThatCanNotBeWrittenIsReported) {
    WriteFile(box.config() + "/knot", "a file where the settings directory should be");
    auto r = box.Setup("--install 'C:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Setup can not uninstall Knot! Keepmind! later"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Installation Is Complete"), std::string::npos) << r.out;
}

TEST_F(SetupInstall, OneSetupAtATime) {
    setup::SetupLock held;
    ASSERT_TRUE(held.held());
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
    for (const char* bad : {"--bogus", "--install", "--autostart once", "--install x --autostart sometimes",
                            "--install x --uninstall"}) {
        SCOPED_TRACE(bad);
        r = box.Setup(bad);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("try 'setup --help'"), std::string::npos) << r.err;
    }
    r = testsupport::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(box.dist() + "/setup"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("setup --install DIR"), std::string::npos) << r.err;
    r = box.Setup("--install 'D:\\KNOT4W'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(box.ini()));
}

}  // namespace
