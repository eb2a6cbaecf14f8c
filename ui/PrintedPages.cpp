// The page layout shared by the printed list and the printed event: rows, headings, page breaks and copies.
#include "ui/PrintedPages.h"

#include "core/PrintText.h"
#include "core/Settings.h"

#include <QPrinter>

#include <algorithm>
#include <string>

namespace knot {

PrintedPages::PrintedPages(platform::PrintJob& job) : job_(job) {
    // The printer's metrics, read before the document starts, as the dialog handed it over.
    const fw::DeviceContext probe(job.printer());
    const fw::TextMetrics metrics = probe.GetTextMetrics();
    lineHeight_ = std::max(1, metrics.height + metrics.externalLeading);
    leftMargin_ = 5 * metrics.maxCharWidth;
    rowLimit_ = job.pageHeight() / lineHeight_ - 3;
}

PrintedPages::~PrintedPages() = default;

bool PrintedPages::Start(std::string_view documentName) {
    if (!job_.startDocument(documentName)) return false;
    dc_ = std::make_unique<fw::DeviceContext>(job_.painter());
    dc_->SetBkMode(fw::BackgroundMode::Transparent);
    return true;
}

void PrintedPages::Draw(std::string_view text) {
    if (!dc_ || text.empty()) return;
    dc_->DrawTextAt(leftMargin_, row_ * lineHeight_, text);
}

void PrintedPages::drawHeading(std::string_view centred) {
    row_ = 1;
    Draw(centred);
    row_ = 2;
    Draw(UnderlineOf(centred));
    row_ = 4;
}

bool PrintedPages::BeginCopy() {
    if (!firstCopy_ && pageDone_ && !job_.newPage()) return false;
    firstCopy_ = false;
    pageDone_ = false;
    page_ = 1;
    drawHeading(CenterLine(settings::PrintHead.Text()));
    return true;
}

bool PrintedPages::BreakIfFull() {
    if (row_ < rowLimit_) return true;
    if (!job_.newPage()) return false;
    ++page_;
    drawHeading(CenterLine("*** Page " + std::to_string(page_) + " ***"));
    return true;
}

bool PrintedPages::Finish() {
    dc_.reset();
    return job_.endDocument();
}

}  // namespace knot
