// The print dialog over Qt Print Support, the print job, and the test answerer.
#include "platform/windowing/PrintDialog.h"

#include "platform/ProcessState.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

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

const ProcessStateReset printSeamReset(
    "printing", [] { State() = PrintState{}; },
    [] {
        return std::string(State().answerer ? "answerer" : "no answerer") + ", " + std::to_string(State().shown.size()) +
               " dialogs, " + std::to_string(State().done.size()) + " jobs, page failure " +
               std::to_string(State().failingPage);
    });

constexpr int Resolution = 300;

}  // namespace

PrintJob::PrintJob(const PrintAnswer& answer) : answer_(answer), printer_(std::make_unique<QPrinter>(QPrinter::PrinterResolution)) {
    if (answer_.copies < 1) answer_.copies = 1;
    printer_->setResolution(Resolution);
    printer_->setFullPage(false);
    if (!answer_.outputFile.empty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QString::fromStdString(answer_.outputFile));
    }
    if (answer_.layout) printer_->setPageLayout(*answer_.layout);
    printer_->setCopyCount(1);
    printer_->setCollateCopies(false);
}

PrintJob::~PrintJob() {
    abortDocument();
    record();
}

void PrintJob::record() {
    State().done.push_back(PrintJobRecord{documentName_, pages_, end_});
}

int PrintJob::pageWidth() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).width(); }
int PrintJob::pageHeight() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).height(); }

bool PrintJob::startDocument(std::string_view name) {
    if (painter_.isActive()) return false;
    documentName_ = std::string(name);
    printer_->setDocName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    if (!painter_.begin(printer_.get())) return false;
    pages_ = 1;
    return true;
}

bool PrintJob::newPage() {
    if (!painter_.isActive()) return false;
    const int failing = State().failingPage;
    if (failing > 0 && pages_ >= failing) return false;
    if (!printer_->newPage()) return false;
    if (printer_->printerState() == QPrinter::Error || printer_->printerState() == QPrinter::Aborted) return false;
    ++pages_;
    return true;
}

bool PrintJob::endDocument() {
    if (!painter_.isActive()) return false;
    bool ok = painter_.end();
    end_ = JobEnd::Ended;
    return ok && printer_->printerState() != QPrinter::Error && printer_->printerState() != QPrinter::Aborted;
}

void PrintJob::abortDocument() {
    if (!painter_.isActive()) return;
    printer_->abort();
    painter_.end();
    end_ = JobEnd::Aborted;
}

std::unique_ptr<PrintJob> RunPrintDialog(QWidget* owner, const PrintSetup& setup) {
    PrintState& state = State();
    state.shown.push_back(setup);
    if (PrintAnswerer answerer = state.answerer) {
        std::optional<PrintAnswer> answer = answerer(setup);
        if (!answer) return nullptr;
        return std::make_unique<PrintJob>(*answer);
    }
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setCopyCount(std::max(1, setup.copies));
    printer.setCollateCopies(setup.collate);
    printer.setDocName(QString::fromStdString(setup.documentName));
    bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    if (noPrinter) printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, setup.pageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, setup.printToFile || noPrinter);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    PrintAnswer answer;
    answer.copies = std::max(1, printer.copyCount());
    answer.collate = printer.collateCopies();
    if (printer.outputFormat() == QPrinter::PdfFormat) answer.outputFile = printer.outputFileName().toStdString();
    answer.layout = printer.pageLayout();
    auto job = std::make_unique<PrintJob>(answer);
    if (answer.outputFile.empty()) {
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
void SetPageFailureForTesting(int nthNewPage) { State().failingPage = nthNewPage; }
const std::vector<PrintJobRecord>& PrintJobsDone() { return State().done; }

}  // namespace platform
