// Tests of printing: the print dialog's answerer, a print job's pages, and drawing on it with a device context.
#include "framework/DeviceContext.h"
#include "platform/windowing/PrintDialog.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace platform;

// Prints to PDF files without a user and checks the pages, the job log and what is left on disk.
// An answerer takes the dialog's place and supplies the choices; RunPrintDialog turns them into a
// job, or into null on cancel. A job then goes through startDocument, drawing and newPage, and
// endDocument, and one released before its end is aborted. The answerer, the job log and the page
// failure are shared by the whole process, so tests clear or reset them around their use.
TEST(FrameworkPrint, PagesDrawnThroughADeviceContextLandInThePdf) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    const std::string pdf = dir.file("out.pdf");
    ClearPrintLog();
    SetPrintAnswerer([&](const PrintSetup& setup) {
        EXPECT_TRUE(setup.collate);
        return std::optional<PrintAnswer>(PrintAnswer{3, true, pdf, std::nullopt});
    });
    PrintSetup setup;
    std::unique_ptr<PrintJob> job = RunPrintDialog(nullptr, setup);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->copies(), 3);
    EXPECT_GT(job->pageHeight(), 2500) << "a page is about 11 inches at 300 pixels per inch";

    ASSERT_TRUE(job->startDocument("knot list"));
    {
        fw::DeviceContext dc(job->painter());
        fw::TextMetrics m = dc.GetTextMetrics();
        EXPECT_GT(m.height, 30) << "the printer's 10-point font in printer pixels";
        EXPECT_EQ(m.avgCharWidth, m.maxCharWidth) << "fixed pitch";
        dc.DrawTextAt(5 * m.maxCharWidth, m.height, "First page line");
        ASSERT_TRUE(job->newPage());
        dc.DrawTextAt(5 * m.maxCharWidth, m.height, "*** Page 2 ***");
    }
    ASSERT_TRUE(job->endDocument());

    testsupport::CommandResult text = testsupport::RunCommand("pdftotext -layout " + testsupport::ShellQuote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::string pages = text.out;
    auto firstLine = pages.find("First page line");
    auto formFeed = pages.find('\f');
    auto secondLine = pages.find("*** Page 2 ***");
    EXPECT_NE(firstLine, std::string::npos) << pages;
    EXPECT_LT(firstLine, formFeed);
    EXPECT_LT(formFeed, secondLine) << "the second line is on the second page";

    SetPrintAnswerer([](const PrintSetup&) { return std::optional<PrintAnswer>(); });
    EXPECT_EQ(RunPrintDialog(nullptr, setup), nullptr) << "Cancel";
    SetPrintAnswerer(nullptr);
    EXPECT_EQ(PrintDialogsShown().size(), 2u);
}

// The missing directory does not keep the dialog from returning a job; the failure first shows in
// startDocument. The calls after it must then return false as well, so a caller that goes on gets
// an answer each time.
TEST(FrameworkPrint, AJobThatCannotStartSaysSo) {
    wintest::EnsureQt();
    SetPrintAnswerer([](const PrintSetup&) {
        return std::optional<PrintAnswer>(PrintAnswer{1, false, "/nonexistent/dir/out.pdf", std::nullopt});
    });
    std::unique_ptr<PrintJob> job = RunPrintDialog(nullptr, PrintSetup{});
    SetPrintAnswerer(nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(job->startDocument("knot list"));
    EXPECT_FALSE(job->newPage());
    EXPECT_FALSE(job->endDocument());
}

TEST(FrameworkPrint, EveryJobIsRecordedWithItsPagesAndItsEnd) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    // Empties the log first, since jobs of earlier tests in the same process would appear in the
    // comparison.
    ClearPrintLog();
    {
        // Each job has its own block, so it is released before the next one starts and the records
        // come in this order.
        PrintJob ended(PrintAnswer{1, true, dir.file("a.pdf"), std::nullopt});
        ASSERT_TRUE(ended.startDocument("ended"));
        ASSERT_TRUE(ended.newPage());
        ASSERT_TRUE(ended.endDocument());
    }
    {
        PrintJob dropped(PrintAnswer{1, true, dir.file("b.pdf"), std::nullopt});
        ASSERT_TRUE(dropped.startDocument("dropped"));
        // Released with its document open: aborted, not ended.
    }
    // Counts calls of newPage: the first works and the second fails. The 0 further down switches
    // this off, so that later jobs are not affected.
    SetPageFailureForTesting(2);
    {
        PrintJob failing(PrintAnswer{1, true, dir.file("c.pdf"), std::nullopt});
        ASSERT_TRUE(failing.startDocument("failing"));
        EXPECT_TRUE(failing.newPage()) << "the first new page";
        EXPECT_FALSE(failing.newPage()) << "the second reports the printer's error";
    }
    SetPageFailureForTesting(0);
    { PrintJob unused(PrintAnswer{1, true, dir.file("d.pdf"), std::nullopt}); }

    std::string done;
    for (const PrintJobRecord& job : PrintJobsDone())
        done += job.documentName + " " + std::to_string(job.pages) + " " + std::to_string(static_cast<int>(job.end)) + "\n";
    // Each line holds name, pages and end. The end is 1 for an ended document, 2 for one aborted,
    // and 0 for a job never started, which also has no name and no pages. The failing job shows 2
    // pages: the one from its start and the one new page that worked.
    EXPECT_EQ(done, "ended 2 1\ndropped 1 2\nfailing 2 2\n 0 0\n");
    ClearPrintLog();
    EXPECT_TRUE(PrintJobsDone().empty());
}

TEST(FrameworkPrint, APdfIsPutInPlaceOnlyWhole) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    const std::string pdf = dir.file("out.pdf");
    testsupport::WriteFile(pdf, "an earlier file");
    {
        PrintJob job(PrintAnswer{1, true, pdf, std::nullopt});
        ASSERT_TRUE(job.startDocument("whole"));
        // The context is a temporary, gone at the end of this statement and so before the document
        // ends.
        fw::DeviceContext(job.painter()).DrawTextAt(100, 100, "A line");
        EXPECT_EQ(testsupport::ReadFile(pdf), "an earlier file") << "nothing replaced while the document is open";
        ASSERT_TRUE(job.endDocument());
    }
    const std::string whole = testsupport::ReadFile(pdf);
    EXPECT_TRUE(IsWholePdf(whole));
    // Every file cut off while written, and a damaged trailer, is no whole document.
    for (std::size_t size = 0; size < whole.size(); size += 1 + size / 7) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(IsWholePdf(whole.substr(0, size)));
    }
    std::string shifted = whole;
    // One byte in the middle moves all that follows, while the offset in the trailer keeps its old
    // value.
    shifted.insert(shifted.size() / 2, "x");
    EXPECT_FALSE(IsWholePdf(shifted)) << "the cross-reference table is no longer where the trailer says";
    // Header and end marker are present, but the first line is 9 bytes long, so offset 9 points at
    // the word startxref itself and not at a table.
    EXPECT_FALSE(IsWholePdf("%PDF-1.4\nstartxref\n9\n%%EOF\n"));
    // An aborted document leaves the earlier file and nothing beside it.
    testsupport::WriteFile(pdf, "an earlier file");
    {
        PrintJob job(PrintAnswer{1, true, pdf, std::nullopt});
        ASSERT_TRUE(job.startDocument("dropped"));
    }
    EXPECT_EQ(testsupport::ReadFile(pdf), "an earlier file");
    // Counts what the directory holds: the earlier file alone, so the aborted job left no partial
    // file behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(FrameworkPrint, TheDialogOffersNoRangeOfPagesUnlessAsked) {
    wintest::EnsureQt();
    // Without an answerer the real dialog opens, which this test needs in order to look at its
    // widgets.
    SetPrintAnswerer(nullptr);
    for (bool range : {false, true}) {
        SCOPED_TRACE(range);
        std::map<std::string, bool> enabled;
        // Queued before the dialog opens, because RunPrintDialog does not return until it is
        // closed. The timer fires inside the dialog's own event loop, where it is the active modal
        // widget.
        QTimer::singleShot(0, [&enabled] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // These are object names inside Qt's dialog. A name that is not found makes no entry,
            // and reading it later gives false.
            for (const char* name : {"printAll", "printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"})
                if (auto* w = dialog->findChild<QWidget*>(name)) enabled[name] = w->isEnabled();
            // Closes the dialog as Cancel would, which lets RunPrintDialog return null.
            dialog->reject();
        });
        PrintSetup setup;
        setup.pageRange = range;
        EXPECT_EQ(RunPrintDialog(nullptr, setup), nullptr);
        // Makes sure the widget was really found; otherwise the expected false without a range
        // would hold for a missing one too.
        ASSERT_TRUE(enabled.count("printRange")) << "the dialog has its page choices";
        EXPECT_TRUE(enabled["printAll"]);
        EXPECT_EQ(enabled["printRange"], range);
        EXPECT_FALSE(enabled["from"]) << "the numbers wait for their button";
        if (!range) {
            EXPECT_FALSE(enabled["pagesRadioButton"]);
            EXPECT_FALSE(enabled["pagesLineEdit"]);
        }
    }
}

}  // namespace
