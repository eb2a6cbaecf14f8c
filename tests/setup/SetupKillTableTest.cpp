// The kill table of setup: an installation or an uninstallation killed at a file system call leaves temporary files that the next run removes.
#include "setup/SetupSteps.h"
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {

using testsupport::ShellQuote;
namespace fs = std::filesystem;

// The calls that make, write, commit or remove files and directories.
constexpr const char* Syscalls = "openat,mkdir,pwrite64,write,fsync,fchmod,rename,link,unlink,rmdir";
// At most this many kill points of each call, spread evenly from its first to its last.
constexpr int PointsPerCall = 8;

// The temporary files of a write beside its place (".knot.tmp<pid>-<n>") anywhere under root.
std::string Leftovers(const std::string& root) {
    std::string found;
    for (const std::string& path : setuptest::Tree(root))
        if (path.find(".knot.tmp") != std::string::npos) found += path + "\n";
    return found;
}

// How often setup, run with `args`, makes each of the calls of Syscalls; `said` receives what
// the run wrote on its standard error.
std::map<std::string, int> CallCounts(const setuptest::Sandbox& box, const std::string& args, std::string& said) {
    const std::string log = box.root() + "calls.log";
    said = testsupport::RunCommand("strace -f -qq -o " + ShellQuote(log) + " -e trace=" + Syscalls + " " +
                                   ShellQuote(box.dist() + "/setup") + " " + args + " </dev/null")
               .err;
    std::map<std::string, int> counts;
    std::istringstream lines(testsupport::ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        // "1234  openat(AT_FDCWD, ..." (with -f every line starts with the process id, padded
        // with blanks when it is short)
        const std::size_t afterPid = line.find(' ');
        if (afterPid == std::string::npos) continue;
        const std::size_t name = line.find_first_not_of(' ', afterPid), paren = line.find('(');
        if (name == std::string::npos || paren == std::string::npos || paren < name) continue;
        if (line.find("<... ") != std::string::npos) continue;  // a resumed call, counted once already
        ++counts[line.substr(name, paren - name)];
    }
    fs::remove(log);
    return counts;
}

// The kill points of a call made `count` times: all of them, or PointsPerCall spread evenly.
std::vector<int> Points(int count) {
    std::vector<int> points;
    if (count <= PointsPerCall) {
        for (int n = 1; n <= count; ++n) points.push_back(n);
        return points;
    }
    for (int i = 0; i < PointsPerCall; ++i) points.push_back(1 + i * (count - 1) / (PointsPerCall - 1));
    return points;
}

class SetupKillTable : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::RunCommand("command -v strace").exitCode != 0) GTEST_SKIP() << "strace is not installed";
        std::vector<std::string> names(setup::DistributionFiles.begin(), setup::DistributionFiles.end());
        box.MakeDistribution(names, true);
    }

    // Back to a user who never ran setup: empty home, settings, data and runtime directories.
    void Fresh() {
        for (const std::string& dir : {box.home(), box.config(), box.data(), box.root() + "runtime"}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::permissions(dir, fs::perms::owner_all);
        }
        fs::remove_all(installDir());
    }
    std::string installDir() const { return box.root() + "inst"; }
    std::string installArgs() const { return "--install " + ShellQuote(installDir()); }
    void Run(const std::string& args) const { testsupport::RunCommand(ShellQuote(box.dist() + "/setup") + " " + args + " </dev/null"); }

    // Runs setup with `killedArgs`, killed at the n-th call of `call`, after `before`; then
    // setup with `nextArgs`. No temporary file may stay anywhere.
    void KillAndRunAgain(const std::function<void()>& before, const std::string& killedArgs, const std::string& call,
                         int n, const std::string& nextArgs) {
        SCOPED_TRACE(call + " " + std::to_string(n) + " of setup " + killedArgs + ", then setup " + nextArgs);
        Fresh();
        before();
        testsupport::RunCommand("strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                ":signal=KILL:when=" + std::to_string(n) + " " + ShellQuote(box.dist() + "/setup") + " " +
                                killedArgs + " </dev/null");
        Run(nextArgs);
        EXPECT_EQ(Leftovers(box.root()), "") << "temporary files stayed after the next run";
        ++rounds;
    }

    setuptest::Sandbox box;
    int rounds = 0;
};

TEST_F(SetupKillTable, AKilledInstallationsTemporaryFilesGoAtTheNextInstallation) {
    std::string said;
    Fresh();
    const std::map<std::string, int> counts = CallCounts(box, installArgs(), said);
    ASSERT_GT(counts.count("rename"), 0u) << "no rename traced: strace did not trace setup: " << said;
    for (const auto& [call, count] : counts)
        for (int n : Points(count)) KillAndRunAgain([] {}, installArgs(), call, n, installArgs());
    // The installation the next run made is whole.
    for (std::string_view name : setup::DistributionFiles) EXPECT_TRUE(fs::exists(installDir() + "/" + std::string(name))) << name;
    EXPECT_NE(testsupport::ReadFile(box.ini()).find("RemoveFrom=" + installDir()), std::string::npos);
    std::cout << "kill points: " << rounds << "\n";
}

TEST_F(SetupKillTable, AKilledReinstallationOrUninstallationLeavesNothingAfterTheNextUninstallation) {
    const auto installed = [this] { Run(installArgs()); };
    for (const std::string& killed : {installArgs(), std::string("--uninstall")}) {
        Fresh();
        installed();
        std::string said;
        const std::map<std::string, int> counts = CallCounts(box, killed, said);
        ASSERT_FALSE(counts.empty()) << said;
        for (const auto& [call, count] : counts)
            for (int n : Points(count)) KillAndRunAgain(installed, killed, call, n, "--uninstall");
    }
    std::cout << "kill points: " << rounds << "\n";
}

}  // namespace
