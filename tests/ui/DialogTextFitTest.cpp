// Tests that every text of knot's dialogs fits its box, measured with the controls' fonts, at the scale the test runs at.
#include "support/DialogTextFit.h"
#include "support/WindowingTestSupport.h"

#include "platform/windowing/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs as part of the suite and again with QT_SCALE_FACTOR=2 (tests/fit.cmake).
TEST(DialogTextFit, EveryTextOfEveryDialogFitsItsBox) {
    wintest::EnsureQt();
    int templates = 0;
    std::string faults;
    for (int id = 100; id < 200; ++id) {
        const res::DialogTemplate* t = res::FindDialog(id);
        if (!t) continue;
        ++templates;
        for (const std::string& f : testsupport::TextsThatDoNotFit(*t)) faults += f + "\n";
    }
    EXPECT_GE(templates, 14) << "the dialog templates were not all found";
    EXPECT_EQ(faults, "");
}

}  // namespace
