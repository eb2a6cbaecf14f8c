// Tests of the window's sync folder (the SyncDir setting): a round after the start-up build and
// after the editor, File, Sync Now, and nothing of it without the setting.
#include "MainViewTestSupport.h"

#include "storage/EventsFiles.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = testsupport::ReadFile(entry.path().string());
    return files;
}

TEST(SyncFolder, TheWindowKeepsTheFolderInStepAfterItsBuildTheEditorAndSyncNow) {
    MainViewWorld w;
    w.AddEvents({MakeEvent("Ann", "Birthday", knot::Annual, 8, 5, 1960)});
    const std::string folder = w.programDir() + "calendar/";
    testsupport::WriteFile(folder + "f00d.ics",
                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:concert@phone\r\n"
                           "DTSTAMP:19950501T000000Z\r\nSUMMARY:Concert\r\nDTSTART:19950512T190000Z\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n");
    w.Ini("SyncDir", folder);
    w.Start();
    w.EndSplash();
    EXPECT_TRUE(w.frame().IsMenuItemEnabled(knot::viewcmd::SyncNow));
    // The start-up round: Ann's birthday out, the concert in and listed.
    EXPECT_EQ(knot::EventCount(), 2);
    auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 2u);
    std::string annFile;
    for (const auto& [name, text] : files)
        if (text.find("SUMMARY:Ann's Birthday") != std::string::npos) annFile = name;
    ASSERT_FALSE(annFile.empty());
    std::string lines;
    {
        knot::TableEventRows rows;  // a pass over the tables, which holds their lock while it lasts
        for (int i = 0; i < w.panel().itemCount(knot::EventListControl); ++i)
            lines += w.view().GetPrintLine(rows, i) + "\n";
    }
    EXPECT_NE(lines.find("Concert"), std::string::npos) << lines;

    // A rename in the editor goes out as a change of the same event, when the editor closes.
    {
        platform::ScopedModalDialogHook hook([](platform::DialogWindow& window) {
            if (window.templateId() != knot::EditorTemplate) return;
            EXPECT_TRUE(window.panel().typeText(knot::editorctl::EventBox, "Birthday party"));
            EXPECT_TRUE(window.panel().click(platform::IdOk));
            // Never left open: the test would wait for it.
            if (window.isRunningModal()) {
                ADD_FAILURE() << "the editor stayed open";
                platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdNo; });
                window.panel().notify(platform::IdCancel, platform::Notify::Command);
            }
        });
        platform::ClearMessageLog();
        EXPECT_TRUE(w.Command(knot::viewcmd::EditEvents));
        EXPECT_EQ(w.Messages(), "");
    }
    files = FilesIn(folder);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_NE(files[annFile].find("SUMMARY:Ann's Birthday party"), std::string::npos) << files[annFile];

    platform::ClearMessageLog();
    EXPECT_TRUE(w.Command(knot::viewcmd::SyncNow));
    EXPECT_EQ(w.Messages(),
              "Sync Now | information | OK | 0 events written, 0 removed, 0 rows changed from the folder, 0 added. -> OK\n");
    EXPECT_EQ(FilesIn(folder), files);
}

TEST(SyncFolder, WithoutTheSettingNothingIsSynced) {
    MainViewWorld w;
    w.AddEvents({MakeEvent("Ann", "Birthday", knot::Annual, 8, 5, 1960)});
    w.Start();
    w.EndSplash();
    EXPECT_FALSE(w.frame().IsMenuItemEnabled(knot::viewcmd::SyncNow));
    EXPECT_FALSE(testsupport::Exists(w.programDir() + "KNOTAN.SYN"));
}

}  // namespace
