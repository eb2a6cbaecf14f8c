// Tests of the per-user running copy: the first start holds it, a later one hands over, a killed copy's socket is replaced.
#include "platform/windowing/RunningInstance.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::RunningInstance;
using Claim = RunningInstance::Claim;

// XDG_RUNTIME_DIR pointed at a private temporary directory for the test's lifetime.
class ScopedRuntimeDir {
public:
    // The old value is copied into a string, as the pointer from getenv may no longer hold after
    // setenv. Access is cut down to the owner because a directory others may enter is refused, and
    // the tests would then use the shared fallback.
    ScopedRuntimeDir() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) old_ = old;
        had_ = old != nullptr;
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    // The variable is put back here, before the member dir_ is destroyed, so it never names a
    // directory that is already gone.
    ~ScopedRuntimeDir() {
        if (had_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    testsupport::TempDir dir_;
    std::string old_;
    // Tells a variable that was not set from one that was set but empty; the first has to be
    // removed again, not set to "".
    bool had_ = false;
};

TEST(WindowingRunningInstance, ALaterStartHandsOverToTheRunningCopy) {
    wintest::EnsureQt();
    ScopedRuntimeDir runtime;
    RunningInstance first("knot-test");
    ASSERT_EQ(first.ClaimOrHandOver(), Claim::Running);
    EXPECT_TRUE(std::filesystem::exists(runtime.file("knot-test.socket")));
    std::vector<std::string> requests;
    first.Listen([&](const std::string& request) { requests.push_back(request); });

    // A plain start, one with a request, and one whose request is not a single line.
    const std::vector<std::pair<std::string, std::string>> starts{
        {"", ""}, {"show-event 12", "show-event 12"}, {"two\nlines", ""}};
    for (std::size_t start = 0; start < starts.size(); ++start) {
        SCOPED_TRACE(start);
        RunningInstance later("knot-test");
        EXPECT_EQ(later.ClaimOrHandOver(starts[start].first), Claim::HandedOver);
        for (int round = 0; round < 50 && requests.size() <= start; ++round) wintest::Pump(10);
        ASSERT_EQ(requests.size(), start + 1);
        EXPECT_EQ(requests[start], starts[start].second);
    }
    // Another program's name is another copy.
    RunningInstance other("knot-other");
    EXPECT_EQ(other.ClaimOrHandOver(), Claim::Running);
}

TEST(WindowingRunningInstance, TheSocketOfAKilledCopyIsReplaced) {
    wintest::EnsureQt();
    ScopedRuntimeDir runtime;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copy that gets killed: it claims and waits.
        RunningInstance killed("knot-test");
        const char answer = killed.ClaimOrHandOver() == Claim::Running ? 'R' : 'x';
        (void)!::write(ready[1], &answer, 1);
        for (;;) ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'R');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(std::filesystem::exists(runtime.file("knot-test.socket"))) << "the killed copy left its socket";

    RunningInstance next("knot-test");
    ASSERT_EQ(next.ClaimOrHandOver(), Claim::Running) << "the stale socket does not stand for a running copy";
    int activations = 0;
    next.Listen([&](const std::string&) { ++activations; });
    RunningInstance later("knot-test");
    EXPECT_EQ(later.ClaimOrHandOver(), Claim::HandedOver);
    wintest::Pump(10);
    EXPECT_EQ(activations, 1);
}

// Asks for the directory alone and claims nothing, so no socket is made in the fallback.
TEST(WindowingRunningInstance, ARuntimeDirectoryOthersMayEnterIsNotUsed) {
    ScopedRuntimeDir runtime;
    // A runtime directory others may enter is not used; the private fallback under /tmp is.
    const std::string open = runtime.file("open");
    std::filesystem::create_directory(open);
    // Opens the directory to everyone, the opposite of what the helper does for its own.
    std::filesystem::permissions(open, std::filesystem::perms::all);
    ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    EXPECT_NE(RunningInstance::RuntimeDirectory(), open);
    // The fallback carries the user id, so users don't share it: for user 1000 it is
    // /tmp/1000-runtime.
    EXPECT_EQ(RunningInstance::RuntimeDirectory(), "/tmp/" + std::to_string(::getuid()) + "-runtime");
}

}  // namespace
