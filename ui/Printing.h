// Printing of the main list: the print request, the printed text of a list line, and the pages of the list.
#pragma once

#include "core/ComingList.h"
#include "platform/windowing/PrintDialog.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace knot {

// The names the print jobs are queued under.
inline constexpr const char* ListJobName = "Knot! Keepmind! list";
inline constexpr const char* EventJobName = "Knot! Keepmind! event";

// What a print command asks the print dialog for, and the window it opens over.
struct PrintRequest {
    platform::PrintSetup setup;
    QWidget* owner = nullptr;
};

// Fills the request afresh for one print command: the system's default printer every time (no
// printer chosen earlier is kept), Collate selected, no range of page numbers, no print-to-file
// box (a PDF file is still offered when there is no printer), one copy.
void InitPrintRequest(PrintRequest& request, QWidget* owner);
// Shows the print dialog of the request; null when the user cancels.
std::unique_ptr<platform::PrintJob> RunPrintRequest(const PrintRequest& request);

// How a print command ended.
enum class PrintOutcome {
    Printed,      // every copy out and the document ended
    StartFailed,  // the printer could not start the document: nothing printed
    PageFailed,   // the printer reported an error at a new page: the job stopped unfinished
    EndFailed,    // the document could not be finished: a PDF file was not written whole
};

// The message of a print that failed, naming the PDF file of a print into a file; empty for
// Printed.
std::string PrintFailureText(PrintOutcome outcome, const platform::PrintJob& job);
// Tells the user, over owner, how a print failed; nothing for Printed.
void ReportPrintOutcome(QWidget* owner, PrintOutcome outcome, const platform::PrintJob& job);

// The printed form of a list line: a heading (3001..3004, 3006, 3007) centred, with DaysAhead
// read now for 3003 and 3004; the blank line 3005 and any other code empty (its row is still
// used); an event line, its row read through rows, as the window shows it but with its whole
// description (the window shows 79 characters of it), not centred.
std::string PrintLineText(EventRows& rows, const ListItem& line);

// How many list lines a print takes: with TodayOnly '1' (read now) the first line and today's
// event lines (todayCount + 1, never more than the list has), else all lineCount lines; all
// takes every line whatever TodayOnly says.
int LinesToPrint(int lineCount, int todayCount, bool all = false);

// Prints `count` lines, lineText(i) for i = 0 .. count - 1, as the list's pages under
// ListJobName: for each copy (the job's copies when Collate was chosen, else one) the
// PrintHead heading, the lines from row 4, one empty row after every line holding "***",
// and the page breaks; a line too long for the page goes on to the next rows, indented. Without
// ending the document when a page fails.
PrintOutcome PrintListPages(platform::PrintJob& job, int count, const std::function<std::string(int)>& lineText);

}  // namespace knot
