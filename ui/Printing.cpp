// Printing of the main list: the print request, the printed text of a list line, and the pages of the list.
#include "ui/Printing.h"

#include "core/Wording.h"

#include "core/HeaderLine.h"
#include "core/PrintText.h"
#include "core/Settings.h"
#include "platform/windowing/MessageBoxes.h"
#include "ui/CMainView.h"
#include "ui/PrintedPages.h"

#include <algorithm>

namespace knot {

// Carries a print command from the dialog to the last page. The request is filled, then shown to
// obtain a PrintJob; PrintListPages takes a line count and a callback for the texts, and leaves
// rows, headings and page breaks to PrintedPages. The outcome and the same job then give the
// failure message, so the job has to outlive the printing.
void InitPrintRequest(PrintRequest& request, QWidget* owner) {
    request = PrintRequest{};
    request.owner = owner;
    request.setup.copies = 1;
    request.setup.collate = true;
    request.setup.pageRange = false;
    request.setup.printToFile = false;
}

std::unique_ptr<platform::PrintJob> RunPrintRequest(const PrintRequest& request) {
    return platform::RunPrintDialog(request.owner, request.setup);
}

std::string PrintLineText(EventRows& rows, const ListItem& line) {
    const std::string text = ListedLineText(rows, line, settings::DaysAhead.Number(), DescriptionLength::Whole);
    // An empty text skips CenterLine and stays empty, so nothing is drawn for it while its row
    // still counts.
    return IsEventLine(line) || text.empty() ? text : CenterLine(text);
}

int LinesToPrint(int lineCount, int todayCount, bool all) {
    // This clamp also keeps the upper bound of the one below from falling under its lower bound 0.
    lineCount = std::clamp(lineCount, 0, ComingListSize);
    if (all || settings::TodayOnly.First() != '1') return lineCount;
    // The 1 is the list's first line: 3 events today in a list of 10 give 4 lines, 12 in a list of
    // 10 give 10, and an empty list gives 0.
    return std::clamp(todayCount + 1, 0, lineCount);
}

PrintOutcome PrintListPages(platform::PrintJob& job, int count, const std::function<std::string(int)>& lineText) {
    PrintedPages pages(job);
    if (!pages.Start(ListJobName)) return PrintOutcome::StartFailed;
    const int copies = job.collate() ? job.copies() : 1;
    for (int copy = 0; copy < copies; ++copy) {
        if (!pages.BeginCopy()) return PrintOutcome::PageFailed;
        for (int i = 0; i < count; ++i) {
            const std::string text = lineText(i);
            if (!pages.DrawWrapped(text)) return PrintOutcome::PageFailed;
            // DrawWrapped ends on the last row it used, so moving down by one reaches the first
            // free row even after a wrapped text.
            pages.Down(text.find("***") != std::string::npos ? 2 : 1);
            // DrawWrapped draws its first row without testing the limit, so the break has to come
            // before the next line. With a limit of 60, a "***" line on row 59 moves to row 61,
            // and the next line starts at row 4 of a new page.
            if (!pages.BreakIfFull()) return PrintOutcome::PageFailed;
        }
        pages.EndCopy();
    }
    return pages.Finish() ? PrintOutcome::Printed : PrintOutcome::EndFailed;
}

std::string PrintFailureText(PrintOutcome outcome, const platform::PrintJob& job) {
    const std::string& file = job.outputFile();
    // The page that failed is the one after those begun: with 2 pages begun, the message names
    // page 3.
    const std::string page = std::to_string(job.pagesBegun() + 1);
    switch (outcome) {
    case PrintOutcome::Printed: return {};
    case PrintOutcome::StartFailed:
        return file.empty() ? "The printer could not start printing. Nothing was printed."
                            : "Can not write " + file + ". Nothing was printed.";
    case PrintOutcome::PageFailed:
        return file.empty() ? "The printer reported an error at page " + page + ". Printing stopped there."
                            : "Printing to " + file + " stopped at page " + page + ". The file was not changed.";
    case PrintOutcome::EndFailed:
        return file.empty() ? "The printer could not finish the document. It may not have been printed whole."
                            : "Could not write the whole of " + file +
                                  ": the disk may be full, or the file too large. The file was not changed.";
    }
    return {};
}

void ReportPrintOutcome(QWidget* owner, PrintOutcome outcome, const platform::PrintJob& job) {
    const std::string text = PrintFailureText(outcome, job);
    if (text.empty()) return;
    platform::ShowMessage(owner, text, MessageCaption, platform::MessageIcon::Stop);
}

}  // namespace knot
