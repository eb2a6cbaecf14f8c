// Printing of the main list: the print request, the printed text of a list line, and the pages of the list.
#include "ui/Printing.h"

#include "core/Wording.h"

#include "core/HeaderLine.h"
#include "core/PrintText.h"
#include "core/Settings.h"
#include "ui/PrintedPages.h"

#include <algorithm>

namespace knot {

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
    EventRecord record;
    if (IsEventLine(line)) ReadLineRecord(rows, line, record);
    return PrintLineText(record, line);
}

std::string PrintLineText(const EventRecord& record, const ListItem& line) {
    const std::string text = ListedLineText(record, line, settings::DaysAhead.Number());
    return IsEventLine(line) || text.empty() ? text : CenterLine(text);
}

int LinesToPrint(int lineCount, int todayCount, bool all) {
    lineCount = std::clamp(lineCount, 0, ComingListSize);
    if (all || settings::TodayOnly.First() != '1') return lineCount;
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
            pages.Draw(text);
            pages.Down(text.find("***") != std::string::npos ? 2 : 1);
            if (!pages.BreakIfFull()) return PrintOutcome::PageFailed;
        }
        pages.EndCopy();
    }
    return pages.Finish() ? PrintOutcome::Printed : PrintOutcome::PageFailed;
}

}  // namespace knot
