// The one guard that puts the program's process-wide values back as a new process has them.
#include "EditorTestSupport.h"

#include "core/CalendarDayMap.h"
#include "core/ComingList.h"
#include "core/Dates.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/PrintDialog.h"
#include "platform/windowing/SoundPlayer.h"
#include "storage/EventsFiles.h"
#include "storage/Table.h"
#include "support/TestSupport.h"
#include "ui/CKnotApp.h"
#include "ui/SelectedLine.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

std::map<std::string, std::string> Described() {
    std::map<std::string, std::string> out;
    for (auto& [module, text] : platform::DescribeProcessState()) out[module] = text;
    return out;
}

// Every module's values are changed through what the program and the tests call, then the guard
// goes. Each registered module must have been changed (so a module whose values this test does
// not reach, or whose description leaves a value out, is seen), and each must read as fresh
// afterwards (so a reset that forgets a value is seen).
TEST(ProcessState, TheGuardPutsEveryRegisteredModuleBack) {
    platform::ResetProcessState();
    const std::map<std::string, std::string> fresh = Described();
    {
        // A program run through the editor: the guard of the world goes at its end.
        editortest::EditorWorld world;
        world.AddEvents({viewtest::MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                         viewtest::MakeEvent("Ann", "Birthday", knot::Annual, 3, 6, 1960)});
        world.pickers[104] = [](platform::DialogWindow& search) {  // Search For: its text box
            search.panel().typeText(1022, "Ann");
            search.panel().click(platform::IdOk);
        };
        world.RunEditor(0, [](editortest::Editor& editor) {
            editor.Click(knot::editorctl::SearchButton);
            editor.Click(platform::IdOk);
        });
        knot::SetViewedDay(12, 25);
        knot::SetMissedOffered(true);
        knot::MarkCalendarDay(3, 12, 2026);
        knot::SetQuotesOn(true);
        knot::SetSoundEnabled(true);
        knot::SetHelpTopic(18);
        knot::SetSelectedLine({7, 3, 12, false, 2026});
        platform::SetTickCountForTesting(5000);
        platform::SetLockWaitForTesting(100);
        knot::Table::SetWriteStepHookForTesting([](knot::WriteStep) {});
        platform::ShowHelp(world.programDir() + "KNOT.HLP", platform::HelpRequestKind::Contents);
        platform::ShowMessage(nullptr, "text", "caption");
        platform::SetPrintAnswerer([](const platform::PrintSetup&) { return std::nullopt; });
        platform::SetPageFailureForTesting(2);
        (void)platform::PlaySoundFile("none.wav");
        platform::ReadProfileOnce();

        const std::map<std::string, std::string> changed = Described();
        ASSERT_EQ(changed.size(), fresh.size());
        for (const auto& [module, text] : changed) {
            SCOPED_TRACE(module);
            EXPECT_NE(text, fresh.at(module)) << "this test does not reach the module's values";
        }
    }
    const std::map<std::string, std::string> after = Described();
    for (const auto& [module, text] : after) {
        SCOPED_TRACE(module);
        EXPECT_EQ(text, fresh.at(module));
    }
    // The modules that keep process-wide values and test seams, each registered once.
    std::set<std::string> names;
    for (const auto& [module, text] : platform::DescribeProcessState()) EXPECT_TRUE(names.insert(module).second) << module;
    for (const char* module : {"viewed day", "list build", "program directory", "application switches",
                               "selected line", "event editor", "clock", "modal dialogs", "help", "message boxes",
                               "printing", "sounds", "settings file", "table write steps", "lock wait"})
        EXPECT_TRUE(names.count(module)) << module;
}

}  // namespace
