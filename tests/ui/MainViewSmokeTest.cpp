// Runs the main view's smoke test in a real X window under Xvfb (tests/smoke/run_mainview_smoke.sh).
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MainViewSmoke, TheDemonstrationEventsAreDrawnInARealWindow) {
    const std::string script = std::string(KNOT_SOURCE_DIR) + "/tests/smoke/run_mainview_smoke.sh";
    const std::string artifacts = std::string(KNOT_BINARY_DIR) + "/test-artifacts";
    const testsupport::CommandResult r = testsupport::RunCommand(
        "bash " + testsupport::ShellQuote(script) + " " + testsupport::ShellQuote(KNOT_PROGRAM_DIR) + " " +
        testsupport::ShellQuote(artifacts));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("mainview smoke: passed"), std::string::npos) << r.out << r.err;
}

}  // namespace
