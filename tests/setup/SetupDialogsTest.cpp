// Tests of setup's windows on the offscreen platform: the dialogs driven as a user would, the
// progress bar and the backdrop drawn.
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/MessageBoxes.h"
#include "setup/Backdrop.h"
#include "setup/ProgressBar.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupSettings.h"
#include "setup/SetupTemplates.h"
#include "SetupTestSupport.h"
#include "support/WindowingTestSupport.h"

#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

using platform::DialogWindow;
using setup::SetupOutcome;
namespace fs = std::filesystem;

// Runs setup over a backdrop with one action per dialog template id (each called when that
// dialog is on screen); returns the outcome and the ids of the dialogs shown.
struct SetupRun {
    SetupOutcome outcome;
    std::vector<int> shown;
};

// RunSetup returns only when its last dialog has ended, so the dialogs have to be driven from
// inside, by the hook. A dialog without an action is left alone, which suits the copy dialog, as
// it ends by itself.
SetupRun RunWithActions(const std::string& sourceDir, std::map<int, std::function<void(DialogWindow&)>> actions) {
    wintest::EnsureQt();
    // The log outlives a run, and one test may run setup several times; without this, shown would
    // also list the dialogs of earlier runs.
    platform::ClearModalDialogLog();
    platform::ScopedModalDialogHook hook([&](DialogWindow& dialog) {
        auto it = actions.find(dialog.templateId());
        if (it != actions.end()) it->second(dialog);
    });
    QWidget backdrop;
    backdrop.resize(800, 600);
    // The order of the two initialisers matters: a braced list is evaluated from left to right, so
    // setup has finished before the log of dialogs is read.
    SetupRun run{setup::RunSetup(backdrop, sourceDir), platform::ModalDialogsShown()};
    return run;
}

class SetupDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeDistribution({setup::DistributionFiles.begin(), setup::DistributionFiles.end()}, false);
        // Message boxes are answered here and not by the dialog hook. OK is the answer unless a
        // test sets another answerer.
        platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdOk; });
    }
    // The directory that setup offers as C:\KNOT4W lies here, under the sandbox's home.
    std::string installDir() const { return box.home() + "/KNOT4W"; }
    // Declared before box, so it is constructed first and destroyed last and spans all that the
    // sandbox does.
    testsupport::ScopedProcessState state_;
    setuptest::Sandbox box;
};

TEST_F(SetupDialogs, InstallsWithOnceADayStartThroughItsDialogs) {
    std::string typedAtFirst;
    // Starts at a value that is no percentage, so a copy dialog that never finished can not pass
    // for one that did.
    int progressAtEnd = -1;
    const SetupRun run = RunWithActions(box.dist(), {
        {setup::OptionsDialog, [](DialogWindow& d) {
             // Checks the preset choice. The action then clicks OK without touching the buttons,
             // so the autostart entry checked at the end comes from this default.
             EXPECT_EQ(d.panel().checkedRadioButton(1001, 1004), setup::OnceADayButton);
             EXPECT_EQ(d.focusWidget(), d.panel().control(setup::OnceADayButton));
             d.panel().click(platform::IdOk);
         }},
        {setup::InstallDirDialog, [&](DialogWindow& d) {
             // Read before the click, while the edit field still holds what setup itself proposed.
             typedAtFirst = d.panel().text(setup::InstallDirEdit);
             d.panel().click(platform::IdOk);
         }},
        {setup::CopyDialog, [&](DialogWindow& d) {
             // Once the copy is done the dialog ends by itself; its bar shows the last percentage.
             QObject::connect(&d, &QDialog::finished, [&d, &progressAtEnd] {
                 // Runs while the dialog is finishing, when its child widgets still exist; after
                 // the run there would be no bar left to ask.
                 progressAtEnd = d.findChild<setup::ProgressBar*>()->percent();
             });
         }},
        {setup::InstalledDialog, [](DialogWindow& d) { d.panel().click(platform::IdOk); }},
    });
    EXPECT_EQ(run.outcome, SetupOutcome::Installed);
    // In order: options, directory, copy, installed.
    EXPECT_EQ(run.shown, (std::vector<int>{102, 106, 105, 104}));
    EXPECT_EQ(typedAtFirst, "C:\\KNOT4W");
    EXPECT_EQ(progressAtEnd, 100);
    EXPECT_EQ(setuptest::Tree(installDir()).size(), setup::DistributionFiles.size() + 1) << "and the record of the copies";
    EXPECT_EQ(setup::RemoveFrom.Text(), installDir());
    // The once-a-day choice ends up as the argument ONCE at the end of a line of the autostart
    // entry.
    EXPECT_NE(testsupport::ReadFile(box.config() + "/autostart/fernware-knot.desktop").find("KNOT.EXE ONCE\n"),
              std::string::npos);
}

TEST_F(SetupDialogs, ASettingsFileThatCanNotBeWrittenIsReported) {
    // A plain file in the place of the directory makes the write fail for every user, root
    // included, which removed permissions would not.
    testsupport::WriteFile(box.config() + "/knot", "a file where the settings directory should be");
    const auto ok = [](DialogWindow& d) { d.panel().click(platform::IdOk); };
    const SetupRun run = RunWithActions(box.dist(), {{102, ok}, {106, ok}, {104, ok}});
    // The failed write is reported but does not undo the installation or change its outcome.
    EXPECT_EQ(run.outcome, SetupOutcome::Installed);
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    // The described text gives title, icon, buttons, message and answer, so this one comparison
    // covers the whole box.
    EXPECT_EQ(platform::DescribeMessage(platform::ShownMessages()[0]),
              "Error | stop | OK | " + setup::RemoveFromWriteError() + " -> OK");
}

TEST_F(SetupDialogs, ADirectoryThatCanNotBeMadeKeepsTheDialogOpenAndCancelGoesBack) {
    bool stayedOpen = false;
    int optionsShown = 0;
    const SetupRun run = RunWithActions(box.dist(), {
        {setup::OptionsDialog, [&](DialogWindow& d) {
             // The options dialog comes up twice, since Cancel in the directory dialog leads back
             // to it. The counter answers OK the first time and Cancel the second; OK every time
             // would go round for ever.
             d.panel().click(++optionsShown == 1 ? platform::IdOk : platform::IdCancel);
         }},
        {setup::InstallDirDialog, [&](DialogWindow& d) {
             d.panel().typeText(setup::InstallDirEdit, "D:\\KNOT4W");
             d.panel().click(platform::IdOk);
             // Has to be read between the two clicks: after OK it tells whether the directory was
             // refused, and after Cancel the dialog is closed in any case.
             stayedOpen = d.isRunningModal();
             d.panel().click(platform::IdCancel);
         }},
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(run.outcome, SetupOutcome::NothingChosen);
    EXPECT_EQ(run.shown, (std::vector<int>{102, 106, 102}));
    // This refusal raises no message box, unlike the refused name in the next test.
    EXPECT_TRUE(platform::ShownMessages().empty());
}

TEST_F(SetupDialogs, ARefusedNameIsSaidAndTheDialogStaysOpenForAnother) {
    bool stayedOpen = false;
    int optionsShown = 0;
    const SetupRun run = RunWithActions(box.dist(), {
        {setup::OptionsDialog, [&](DialogWindow& d) {
             d.panel().click(++optionsShown == 1 ? platform::IdOk : platform::IdCancel);
         }},
        {setup::InstallDirDialog, [&](DialogWindow& d) {
             // The text typed is C:\say "hi"; the quotes in it are what setup refuses.
             d.panel().typeText(setup::InstallDirEdit, "C:\\say \"hi\"");
             d.panel().click(platform::IdOk);
             stayedOpen = d.isRunningModal();
             d.panel().click(platform::IdCancel);
         }},
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(run.outcome, SetupOutcome::NothingChosen);
    // Exactly one box: going back with Cancel afterwards adds no message of its own.
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(platform::DescribeMessage(platform::ShownMessages()[0]),
              "Fernware Installation | exclamation | OK | Setup can not install into C:\\say \"hi\": its name holds a "
              "double quote (\"), which a folder name for Knot! can not hold. -> OK");
}

TEST_F(SetupDialogs, AnAbortedCopyStopsAndWritesNoEntriesAndNoRemoveFrom) {
    const SetupRun run = RunWithActions(box.dist(), {
        {setup::OptionsDialog, [](DialogWindow& d) { d.panel().click(platform::IdOk); }},
        {setup::InstallDirDialog, [](DialogWindow& d) { d.panel().click(platform::IdOk); }},
        // Cancel once the copy is under way (a file name is shown), then Abort.
        {setup::CopyDialog, [](DialogWindow& d) {
             // A click made right here would come before the first file name is shown, so a timer
             // looks for the name from the dialog's event loop. The dialog owns the timer, which
             // therefore can not outlive it.
             auto* poll = new QTimer(&d);
             QObject::connect(poll, &QTimer::timeout, &d, [&d, poll] {
                 if (d.panel().text(setup::CopyingNameStatic).empty()) return;
                 // Stopped before the click, because Cancel brings up the abort dialog; its event
                 // loop would otherwise fire the timer again and click Cancel a second time.
                 poll->stop();
                 d.panel().click(platform::IdCancel);
             });
             poll->start(0);
         }},
        {setup::AbortDialog, [](DialogWindow& d) { d.panel().click(platform::IdOk); }},
    });
    EXPECT_EQ(run.outcome, SetupOutcome::Aborted);
    // 109, the abort dialog, comes last, and OK in it confirms the abort. The installed dialog,
    // 104, does not follow.
    EXPECT_EQ(run.shown, (std::vector<int>{102, 106, 105, 109}));
    EXPECT_FALSE(fs::exists(installDir())) << "nothing of the copy stays, nor the directory it made";
    EXPECT_FALSE(fs::exists(box.config() + "/autostart"));
    EXPECT_FALSE(fs::exists(box.ini()));
}

TEST_F(SetupDialogs, AFailedCopySaysSoAndLeavesNothing) {
    // README.DOC, the eighth file, can not be read.
    fs::remove(box.dist() + "/README.DOC");
    // A directory under the file's name still exists for setup to find but can not be read as a
    // file, whoever runs the test.
    fs::create_directory(box.dist() + "/README.DOC");
    const auto ok = [](DialogWindow& d) { d.panel().click(platform::IdOk); };
    const SetupRun run = RunWithActions(box.dist(), {{102, ok}, {106, ok}});
    EXPECT_EQ(run.outcome, SetupOutcome::Failed);
    EXPECT_EQ(run.shown, (std::vector<int>{102, 106, 105})) << "no \"Installation Is Complete!\"";
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(platform::DescribeMessage(platform::ShownMessages()[0]),
              "Error | stop | OK | " +
                  setup::InstallFailedText(installDir(), "Setup could not copy README.DOC: the file " + box.dist() +
                                                             "/README.DOC can not be read.") +
                  " -> OK");
    // Files copied before README.DOC must be taken away again for this to hold, and the directory
    // made for them too.
    EXPECT_FALSE(fs::exists(installDir()));
    EXPECT_FALSE(fs::exists(box.config() + "/autostart"));
    EXPECT_FALSE(fs::exists(box.data() + "/applications"));
    EXPECT_FALSE(fs::exists(box.ini()));
}

TEST_F(SetupDialogs, UninstallAsksBeforeItDeletesTheEventsAndNamesWhatStays) {
    // Only clicks OK, so it serves every dialog that needs no choice, including the closing
    // dialogs 107 and 108 of an uninstall.
    const auto install = [](DialogWindow& d) { d.panel().click(platform::IdOk); };
    const auto uninstall = [](DialogWindow& d) {
        d.panel().click(setup::UninstallButton);
        d.panel().click(platform::IdOk);
    };
    // Both cases expect this same question; only the answer added after the arrow differs.
    const std::string question = "Fernware Installation | question | Yes/No | Delete your events list KNOTAN.DBF and "
                                 "KNOTAN.DBT in " + installDir() +
                                 " too? They hold every event you entered. Answer No to keep them.";
    struct Case {
        const char* name;
        int answer;
        // The boxes in the order in which they appear, each with its answer.
        std::vector<std::string> messages;
        // The files left in the install directory, one name to a line.
        std::string left;
    };
    // MYLIST.DBF is not setup's file, so it stays whatever the answer, and with it the directory:
    // both cases expect the error about the subdirectory. Only No adds a third box, which says
    // where the events are. KNOTAN.DBT is never written by this test; it comes from the
    // installation.
    const std::vector<Case> cases = {
        {"No keeps the events and says where", platform::IdNo,
         {question + " -> No",
          "Uninstall Error | stop | OK | Can not remove subdirectory " + installDir() +
              " because it contains files, including MYLIST.DBF. -> OK",
          "Fernware Installation | information | OK | Your events list KNOTAN.DBF and KNOTAN.DBT is kept in " +
              installDir() + ". -> OK"},
         "KNOTAN.DBF\nKNOTAN.DBT\nMYLIST.DBF\n"},
        {"Yes deletes them", platform::IdYes,
         {question + " -> Yes",
          "Uninstall Error | stop | OK | Can not remove subdirectory " + installDir() +
              " because it contains files, including MYLIST.DBF. -> OK"},
         "MYLIST.DBF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunWithActions(box.dist(), {{102, install}, {106, install}, {104, install}}).outcome, SetupOutcome::Installed);
        // Replaces the installed table, so that the check of its contents below can tell the
        // user's events from the supplied file.
        testsupport::WriteFile(installDir() + "/KNOTAN.DBF", "the user's events");
        testsupport::WriteFile(installDir() + "/MYLIST.DBF", "mine");
        // The comparison below takes the whole log, so the boxes of the installation and of the
        // case before must be gone.
        platform::ClearMessageLog();
        platform::SetMessageAnswerer([&c](const platform::MessageRecord& m) {
            // Only the question about the events has Yes and No buttons; every other box gets OK.
            return m.buttons == platform::MessageButtons::YesNo ? c.answer : platform::IdOk;
        });
        const SetupRun run = RunWithActions(box.dist(), {{102, uninstall}, {107, install}});
        EXPECT_EQ(run.outcome, SetupOutcome::Uninstalled);
        EXPECT_EQ(run.shown, (std::vector<int>{102, 107}));
        std::vector<std::string> shown;
        for (const platform::MessageRecord& m : platform::ShownMessages()) shown.push_back(platform::DescribeMessage(m));
        EXPECT_EQ(shown, c.messages);
        ASSERT_FALSE(platform::ShownMessages().empty());
        // The question is the first box, so it is asked before any error is reported. Its default
        // is No, the answer that loses nothing.
        EXPECT_EQ(platform::ShownMessages()[0].defaultAnswer, platform::IdNo) << "Enter keeps the events";
        EXPECT_EQ(setuptest::Join(setuptest::Tree(installDir())), c.left);
        // True only in the No case; the listing above has already checked that the file is there
        // or gone as expected.
        if (fs::exists(installDir() + "/KNOTAN.DBF")) {
            EXPECT_EQ(testsupport::ReadFile(installDir() + "/KNOTAN.DBF"), "the user's events");
        }
        EXPECT_FALSE(fs::exists(box.ini()));
        // MYLIST.DBF keeps the directory alive, so it is cleared by hand. The next case then
        // installs into an empty place, and the run after the loop finds nothing to uninstall.
        fs::remove_all(installDir());
    }

    // With nothing installed: "Can Not Uninstall".
    const SetupRun again = RunWithActions(box.dist(), {{102, uninstall}, {108, install}});
    // The same clicks as before now lead to 108 instead of 107, and to an outcome of its own.
    EXPECT_EQ(again.outcome, SetupOutcome::NotUninstalled);
    EXPECT_EQ(again.shown, (std::vector<int>{102, 108}));
}

TEST(SetupProgress, TheBarIsFilledToItsPercentage) {
    wintest::EnsureQt();
    struct Row {
        int percent;
        std::string topRow;  // one letter per 10 pixels of the first row: b blue, w white
    };
    const Row rows[] = {
        {0, "wwwwwwwwww"},
        {50, "bbbbbwwwww"},
        {99, "bbbbbbbbbb"},
        {100, "bbbbbbbbbb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        // At 99 pixels wide, each percent up to 99 fills exactly one column. The red ground
        // belongs to neither part of the bar, so a spot left unpainted would show up in the checks
        // below.
        QImage image(99, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            setup::DrawProgress(painter, image.rect(), row.percent);
        }
        std::string top;
        // Ten samples, at x = 5, 15 and so on to 95. At 50 percent columns 0 to 49 are blue, so
        // the samples up to 45 give five b and those from 55 give five w.
        for (int x = 5; x < 99; x += 10)
            top += wintest::PixelText(image.copy(x, 1, 1, 1), {qRgb(0, 0, 255), qRgb(255, 255, 255)}, "bw")[0];
        EXPECT_EQ(top, row.topRow);
        // The text is drawn in each part in its own ink: white on blue, blue on white.
        bool inkOnBlue = false, inkOnWhite = false;
        // The first column of the white part. At 100 percent it is 100, beyond the last column,
        // 98, so no pixel counts as white ground.
        const int edge = row.percent * 99 / 99;
        for (int y = 5; y < 20; ++y)
            for (int x = 0; x < 99; ++x) {
                const QRgb p = image.pixel(x, y);
                // Any pixel that differs from its ground counts as ink, the blended edges of the
                // letters included.
                if (x < edge && p != qRgb(0, 0, 255)) inkOnBlue = true;
                if (x >= edge && p != qRgb(255, 255, 255)) {
                    inkOnWhite = true;
                    // Blends of blue ink with white keep more blue than red, so this holds for
                    // smoothed letters too and fails for red ground showing through.
                    EXPECT_GT(qBlue(p), qRed(p));
                }
            }
        // At 50 percent the text lies across the edge, so both inks appear. At 0 there is no blue
        // part to hold ink, and from 99 on no white part.
        EXPECT_EQ(inkOnBlue, row.percent >= 50);
        EXPECT_EQ(inkOnWhite, row.percent <= 50);
    }
}

TEST(SetupBackdrop, BandsOfBlueUnderTheBanner) {
    wintest::EnsureQt();
    const QImage banner = setup::BannerBitmap();
    EXPECT_EQ(banner.size(), QSize(576, 80));
    QImage canvas(1024, 768, QImage::Format_RGB32);
    setup::PaintBackdrop(canvas, banner);
    // (768 + 1) / 165 + 1 = 5 pixels a band.
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0x0000A0u);
    EXPECT_EQ(canvas.pixel(1023, 4) & 0xFFFFFF, 0x0000A0u);
    EXPECT_EQ(canvas.pixel(0, 5) & 0xFFFFFF, 0x00009Fu);
    EXPECT_EQ(canvas.pixel(10, 767) & 0xFFFFFF, static_cast<QRgb>(160 - 767 / 5));
    // The banner covers what lies beneath it: OR, then AND with itself.
    for (QPoint p : {QPoint(0, 0), QPoint(300, 40), QPoint(575, 79)})
        EXPECT_EQ(canvas.pixel(QPoint(35, 25) + p) & 0xFFFFFF, banner.pixel(p) & 0xFFFFFF);
    // One column to the left of the banner, whose corner is at (35, 25), so the backdrop shows: 25
    // / 5 = 5 steps down from 160 gives 155, or 9B.
    EXPECT_EQ(canvas.pixel(34, 25) & 0xFFFFFF, 0x00009Bu);
    // In a window of 163 lines every band is one line and the intensity wraps past 0.
    QImage small(50, 163, QImage::Format_RGB32);
    setup::PaintBackdrop(small, QImage());
    EXPECT_EQ(small.pixel(0, 160) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(small.pixel(0, 161) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
