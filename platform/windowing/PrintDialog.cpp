// The print dialog over Qt Print Support, the print job, and the test answerer.
#include "platform/windowing/PrintDialog.h"

#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/Text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>


#include <sys/stat.h>

namespace platform {

namespace detail {

// The new version of a PDF file, beside it until the document is whole.
class PdfOutput {
public:
    // The new file's mode is derived from the target before anything is written. If creation
    // fails, the object still exists but reports that it is not ready.
    explicit PdfOutput(const std::string& target) { ready_ = file_.Create(target, ReplacementMode(target)); }
    bool ready() const { return ready_; }
    const std::string& path() const { return file_.path(); }
    // Puts the file in place if it holds a whole PDF.
    bool Commit() {
        // Call this only after the painter has ended, since the end of the PDF is written then.
        // The bytes are read back through the open descriptor and checked before the rename, so a
        // cut-off document never replaces the target. An empty file skips the read and fails the
        // check.
        if (!ready_) return false;
        struct stat st{};
        if (::fstat(file_.fd(), &st) != 0) return false;
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        if (!bytes.empty() && !ReadAt(file_.fd(), bytes.data(), bytes.size(), 0)) return false;
        return IsWholePdf(bytes) && file_.Commit();
    }

private:
    ReplacementFile file_;
    bool ready_ = false;
};

}  // namespace detail

namespace {

struct PrintState {
    PrintAnswerer answerer;
    std::vector<PrintSetup> shown;
    std::vector<PrintJobRecord> done;
    int failingPage = 0;
};

PrintState& State() {
    static PrintState state;
    return state;
}

// Unlike ClearPrintLog, this also removes the answerer and the simulated page failure.
const ProcessStateReset printSeamReset(
    "printing", [] { State() = PrintState{}; },
    [] {
        return std::string(State().answerer ? "answerer" : "no answerer") + ", " + std::to_string(State().shown.size()) +
               " dialogs, " + std::to_string(State().done.size()) + " jobs, page failure " +
               std::to_string(State().failingPage);
    });

// Dots per inch: a printable area 8 inches wide gives a pageWidth of 2400.
constexpr int Resolution = 300;

}  // namespace

PrintJob::PrintJob(const PrintAnswer& answer) : answer_(answer), printer_(std::make_unique<QPrinter>(QPrinter::PrinterResolution)) {
    // Zero or negative counts become one, so a caller looping over copies prints at least once.
    if (answer_.copies < 1) answer_.copies = 1;
    printer_->setResolution(Resolution);
    // Puts the painter's origin at the corner of the printable area, the same area that pageWidth
    // and pageHeight measure.
    printer_->setFullPage(false);
    if (!answer_.outputFile.empty()) {
        pdf_ = std::make_unique<detail::PdfOutput>(answer_.outputFile);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // Qt writes to the temporary path, not to the target. When that file could not be made,
        // startDocument refuses before Qt opens anything.
        printer_->setOutputFileName(QString::fromStdString(pdf_->ready() ? pdf_->path() : answer_.outputFile));
    }
    if (answer_.layout) printer_->setPageLayout(*answer_.layout);
    // If the printer multiplied as well, three copies laid out by the caller would come out as
    // nine.
    printer_->setCopyCount(1);
    printer_->setCollateCopies(false);
}

PrintJob::~PrintJob() {
    // Must come before record(), which stores the final state. After endDocument the painter is
    // inactive, so this does nothing and the job stays Ended.
    abortDocument();
    record();
}

bool PrintJob::outputReady() const { return !pdf_ || pdf_->ready(); }

void PrintJob::record() {
    State().done.push_back(PrintJobRecord{documentName_, pages_, end_});
}

int PrintJob::pageWidth() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).width(); }
int PrintJob::pageHeight() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).height(); }

bool PrintJob::startDocument(std::string_view name) {
    if (painter_.isActive()) return false;
    // Set before the checks that can fail, so a job that could not start is still recorded under
    // its name.
    documentName_ = std::string(name);
    if (!outputReady()) return false;
    printer_->setDocName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    if (!painter_.begin(printer_.get())) return false;
    // Beginning the painter opens the first page without a call to newPage.
    pages_ = 1;
    return true;
}

bool PrintJob::newPage() {
    if (!painter_.isActive()) return false;
    const int failing = State().failingPage;
    // With 1 the first call fails, as one page has begun; with 2 the first call succeeds and the
    // second fails. The count then stands still, so later calls fail too.
    if (failing > 0 && pages_ >= failing) return false;
    if (!printer_->newPage()) return false;
    if (printer_->printerState() == QPrinter::Error || printer_->printerState() == QPrinter::Aborted) return false;
    ++pages_;
    return true;
}

bool PrintJob::endDocument() {
    if (!painter_.isActive()) return false;
    // Ending the painter completes the output, so it must precede both the state check and Commit.
    // The job counts as Ended even when this returns false.
    bool ok = painter_.end();
    end_ = JobEnd::Ended;
    ok = ok && printer_->printerState() != QPrinter::Error && printer_->printerState() != QPrinter::Aborted;
    // Commit is skipped after an earlier error, which leaves the target untouched.
    if (pdf_) ok = ok && pdf_->Commit();
    pdf_.reset();
    return ok;
}

void PrintJob::abortDocument() {
    if (!painter_.isActive()) return;
    // Abort while the painter is still active; ending it first would finish the document normally.
    // The PDF is then released without Commit.
    printer_->abort();
    painter_.end();
    end_ = JobEnd::Aborted;
    pdf_.reset();
}

bool IsWholePdf(std::string_view bytes) {
    if (bytes.substr(0, 5) != "%PDF-") return false;
    // The white space a PDF may end its lines with.
    constexpr std::string_view PdfSpace = std::string_view(" \t\r\n\f\0", 6);
    const std::string_view tail = bytes.substr(0, bytes.find_last_not_of(PdfSpace) + 1);
    if (tail.size() < 5 || tail.substr(tail.size() - 5) != "%%EOF") return false;
    // The last occurrence counts, since an updated PDF can hold earlier ones. It must lie within
    // 64 bytes of the end.
    const std::size_t at = tail.rfind("startxref");
    if (at == std::string_view::npos || tail.size() - at > 64) return false;
    // Takes what lies between the 9 characters of "startxref" and the 5 of "%%EOF". In
    // "startxref\n1234\n%%EOF", 20 characters long, that is 6 characters, trimmed to "1234".
    const std::string_view number = TrimView(tail.substr(at + 9, tail.size() - 5 - at - 9), PdfSpace, PdfSpace);
    // Eighteen digits fit in a 64-bit offset, so the sum below cannot overflow there.
    if (number.empty() || number.size() > 18) return false;
    std::size_t offset = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return false;
        offset = offset * 10 + static_cast<std::size_t>(c - '0');
    }
    // The bound is tested first because substr throws for an offset past the end. A PDF with a
    // cross-reference stream instead of a table is refused.
    return offset < at && bytes.substr(offset, 4) == "xref";
}

namespace {

// Qt's dialog offers "Pages from … to" and a list of pages whatever its options say: where no
// range is wanted, those choices are disabled once the dialog has laid itself out.
class NoPageRange : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Acts at each showing, when the child widgets exist; names not found are skipped.
        // Returning false lets the dialog handle the event as usual.
        if (event->type() == QEvent::Show) {
            for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"})
                if (auto* widget = watched->findChild<QWidget*>(name)) widget->setEnabled(false);
            if (auto* all = watched->findChild<QAbstractButton*>("printAll")) all->setChecked(true);
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<PrintJob> RunPrintDialog(QWidget* owner, const PrintSetup& setup) {
    PrintState& state = State();
    // Recorded before the outcome is known, so cancelled dialogs are listed too.
    state.shown.push_back(setup);
    if (PrintAnswerer answerer = state.answerer) {
        std::optional<PrintAnswer> answer = answerer(setup);
        if (!answer) return nullptr;
        return std::make_unique<PrintJob>(*answer);
    }
    // This printer only carries settings into and out of the dialog; the job builds its own from
    // the answer.
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setCopyCount(std::max(1, setup.copies));
    printer.setCollateCopies(setup.collate);
    printer.setDocName(QString::fromStdString(setup.documentName));
    bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    // With no printer installed, PDF is the only output left, so printing to a file is offered
    // below whatever the setup says.
    if (noPrinter) printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, setup.pageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, setup.printToFile || noPrinter);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    NoPageRange noRange;
    if (!setup.pageRange) dialog.installEventFilter(&noRange);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    PrintAnswer answer;
    answer.copies = std::max(1, printer.copyCount());
    answer.collate = printer.collateCopies();
    if (printer.outputFormat() == QPrinter::PdfFormat) answer.outputFile = printer.outputFileName().toStdString();
    answer.layout = printer.pageLayout();
    auto job = std::make_unique<PrintJob>(answer);
    if (answer.outputFile.empty()) {
        // The answer has no field for a printer name, so it is set on the finished job. The layout
        // follows it, so that the dialog's choice stands after the change of printer.
        job->printer().setPrinterName(printer.printerName());
        job->printer().setPageLayout(printer.pageLayout());
    }
    return job;
}

void SetPrintAnswerer(PrintAnswerer answerer) { State().answerer = std::move(answerer); }
const std::vector<PrintSetup>& PrintDialogsShown() { return State().shown; }
void ClearPrintLog() {
    State().shown.clear();
    State().done.clear();
}
// Read at each newPage, so it also affects jobs already open.
void SetPageFailureForTesting(int nthNewPage) { State().failingPage = nthNewPage; }
// A job appears here when it is destroyed, not when endDocument returns.
const std::vector<PrintJobRecord>& PrintJobsDone() { return State().done; }

}  // namespace platform
