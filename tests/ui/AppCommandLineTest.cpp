// Tests of knot's start without a display: the windowed program starts only where a window can open.
#include "support/TestSupport.h"
#include "cli/Display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

// Whether a window can open is tested twice: in the function that decides it from three
// environment texts, and in the program itself run without a display. A null text means that the
// variable is unset, and an empty one counts the same. The platform text is a list separated by
// semicolons, where an entry may carry options after a colon; one entry that needs no display is
// enough.
TEST(AppCommandLine, WindowsOpenWithADisplayOrAPlatformThatNeedsNone) {
    struct Case {
        const char* name;
        const char* display;
        const char* wayland;
        const char* platform;
        bool windows;
    } cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, false},
        {"all empty", "", "", "", false},
        {"an X display", ":0", nullptr, nullptr, true},
        {"a Wayland display", nullptr, "wayland-0", nullptr, true},
        {"an X display with the xcb platform", ":1", nullptr, "xcb", true},
        {"offscreen", nullptr, nullptr, "offscreen", true},
        {"offscreen with an option", nullptr, nullptr, "offscreen:fontengine=freetype", true},
        {"xcb without its display", nullptr, nullptr, "xcb", false},
        {"wayland without its display", nullptr, nullptr, "wayland", false},
        {"a Wayland shell variant without its display", nullptr, nullptr, "wayland-egl", false},
        {"xcb with an option, no display", nullptr, nullptr, "xcb:foo=1", false},
        {"wayland, then xcb, no display", nullptr, nullptr, "wayland;xcb", false},
        {"xcb, then offscreen", nullptr, nullptr, "xcb;offscreen", true},
        {"only separators", nullptr, nullptr, ";;", false},
    };
    // With no display, "xcb;offscreen" passes through its second entry, "wayland-egl" is refused
    // like "wayland", and ";;" names no platform at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(knot::CanOpenWindows(c.display, c.wayland, c.platform), c.windows);
    }
}

// The program itself, with a window-system platform named but no display: one line pointing to
// --list and status 2, not the platform's abort.
TEST(AppCommandLine, NoDisplayForTheNamedWindowSystemAnswersWithOneLine) {
    // Keeps the runs away from the user's own settings.
    testsupport::TempDir config;
    for (const char* platform : {"xcb", "wayland", "wayland;xcb"}) {
        SCOPED_TRACE(platform);
        // Both display variables are removed because the test process may have inherited them. The
        // platform needs quoting, or the shell would end the command at the semicolon of
        // "wayland;xcb".
        const testsupport::CommandResult r =
            RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + ShellQuote(config.path()) +
                       " QT_QPA_PLATFORM=" + ShellQuote(platform) + " " + ShellQuote(KNOT_EXECUTABLE));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // Counting line ends also catches extra messages printed by the platform library.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("knot --list"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
