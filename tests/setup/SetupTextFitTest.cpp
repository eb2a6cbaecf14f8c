// Tests that every text of setup's dialogs fits its box, measured with the controls' fonts, at the scale the test runs at.
#include "support/DialogTextFit.h"
#include "support/WindowingTestSupport.h"

#include "setup/SetupTemplates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs as part of the suite and again with QT_SCALE_FACTOR=2 (tests/fit.cmake).
TEST(SetupTextFit, EveryTextOfEveryDialogFitsItsBox) {
    wintest::EnsureQt();
    std::string faults;
    for (int id : {setup::OptionsDialog, setup::InstalledDialog, setup::CopyDialog, setup::InstallDirDialog,
                   setup::UninstalledDialog, setup::CannotUninstallDialog, setup::AbortDialog}) {
        const res::DialogTemplate* t = res::FindDialog(id);
        ASSERT_NE(t, nullptr) << id;
        for (const std::string& f : testsupport::TextsThatDoNotFit(*t)) faults += f + "\n";
    }
    EXPECT_EQ(faults, "");
}

}  // namespace
