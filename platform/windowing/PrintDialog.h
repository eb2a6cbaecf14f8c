// The print dialog and the print job it hands back: a printer with a painter, pages and copies; with a test answerer.
#pragma once

#include <QPageLayout>
#include <QPainter>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;
class QWidget;

namespace platform {

// What the caller asks the dialog for.
struct PrintSetup {
    int copies = 1;
    bool collate = true;       // Collate starts selected
    bool pageRange = false;    // offer a range of page numbers
    bool printToFile = false;  // offer printing to a file (always offered when no printer exists)
    std::string documentName;  // names the job; a PDF file offered by the dialog is named after it
};

// What the user chose: the copies, the collate box and, for printing to a file, its path.
struct PrintAnswer {
    int copies = 1;
    bool collate = true;
    std::string outputFile;    // empty: the chosen printer; otherwise a PDF file
    std::optional<QPageLayout> layout;  // the paper and margins; none: the printer's default
};

// What became of a print job, recorded when the job is released (always recorded).
enum class JobEnd {
    NotStarted,  // released without a document
    Ended,       // the document was ended
    Aborted,     // the document was dropped unfinished
};

// The printer chosen in the dialog. The job prints exactly what it is given: the printer itself
// is set to one copy, and the copies the user asked for are the caller's to lay out.
// Sizes are in the printer's device pixels (300 per inch).
// A PDF file is written beside its place and renamed into place by endDocument() only once the
// whole document is in it, so a print that fails (a full disk, the file size limit, a page
// error) leaves an existing file as it was and makes no new one. A new file gets the mode of
// the file it replaces, or the mode of new files.
namespace detail { class PdfOutput; }
class PrintJob {
public:
    explicit PrintJob(const PrintAnswer& answer);
    // A job destroyed with its document still open is aborted, not ended.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    int copies() const { return answer_.copies; }
    bool collate() const { return answer_.collate; }
    const std::string& outputFile() const { return answer_.outputFile; }
    // For a PDF file: whether its new version could be made beside it (false for a missing or
    // unwritable directory; the document then cannot start).
    bool outputReady() const;
    // The pages begun so far: the first one and every new page granted.
    int pagesBegun() const { return pages_; }
    QPrinter& printer() { return *printer_; }

    // The printable area of a page, in device pixels (width: the old HORZRES, height: VERTRES).
    int pageWidth() const;
    int pageHeight() const;

    // Starts the document under `name`; false when the printer cannot start it.
    bool startDocument(std::string_view name);
    // The painter of the started document (draw with it, or with a device context over it).
    QPainter& painter() { return painter_; }
    // Ends the page and starts the next; false when the printer reports an error.
    bool newPage();
    // Ends the document; false when the printer reports an error, or when a PDF file could not
    // be written whole (the earlier file then stays as it was).
    bool endDocument();
    // Drops the document without finishing it.
    void abortDocument();

private:
    void record();

    PrintAnswer answer_;
    std::unique_ptr<detail::PdfOutput> pdf_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::string documentName_;
    int pages_ = 0;
    JobEnd end_ = JobEnd::NotStarted;
};

// Whether the bytes of a file are a whole PDF document: they begin with "%PDF-" and end with
// the trailer "startxref", the offset of the cross-reference table (which is there) and "%%EOF".
// A file cut off while it was written fails.
bool IsWholePdf(std::string_view bytes);

// Shows the print dialog over owner; null when the user cancels. The range of pages is offered
// only when the setup asks for it.
std::unique_ptr<PrintJob> RunPrintDialog(QWidget* owner, const PrintSetup& setup);

// Test hook: when set, no dialog is shown; the answerer sees the setup and returns the choice
// (nullopt: Cancel). A test that prints gives an output file, so the pages land in a PDF.
using PrintAnswerer = std::function<std::optional<PrintAnswer>(const PrintSetup& setup)>;
void SetPrintAnswerer(PrintAnswerer answerer);
// The setups of every print dialog asked for, in order (always recorded).
const std::vector<PrintSetup>& PrintDialogsShown();
void ClearPrintLog();

// Test hook: from now on the printer reports an error at the nth new page of every job (0:
// never), as a spooler does when its disk is full or the user cancelled the job in the queue.
void SetPageFailureForTesting(int nthNewPage);

struct PrintJobRecord {
    std::string documentName;
    int pages = 0;             // pages begun: the first one and every new page granted
    JobEnd end = JobEnd::NotStarted;
};
// The jobs released so far, in order; cleared with ClearPrintLog.
const std::vector<PrintJobRecord>& PrintJobsDone();

}  // namespace platform
