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
    pageWidth_ = job.pageWidth();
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

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the words of a list line begin: after the first two blanks in a row near its start.
std::size_t WordsStart(std::string_view text) {
    const std::size_t gap = text.find("  ");
    if (gap == std::string_view::npos || gap > 20) return 4;
    std::size_t start = gap;
    while (start < text.size() && text[start] == ' ') ++start;
    return start;
}

}  // namespace

bool PrintedPages::DrawWrapped(std::string_view text) {
    if (!dc_ || text.empty()) return true;
    const int room = pageWidth_ - leftMargin_;
    const auto fits = [&](std::string_view piece, int indent) { return indent + dc_->GetTextExtent(piece).width() <= room; };
    if (fits(text, 0)) {
        Draw(text);
        return true;
    }
    const std::string indentText(WordsStart(text), ' ');
    int indent = 0;
    std::string_view rest = text;
    for (bool first = true; !rest.empty(); first = false) {
        if (!first) {
            Down();
            if (!BreakIfFull()) return false;
            indent = dc_->GetTextExtent(indentText).width();
            if (indent * 2 > room) indent = 0;
        }
        std::size_t cut = rest.size();
        if (!fits(rest, indent)) {
            // The longest start that fits, ended at a blank where one is, else at a character.
            std::size_t longest = 0;
            for (std::size_t n = 1; n <= rest.size(); ++n) {
                if (n < rest.size() && IsUtf8Continuation(rest[n])) continue;
                if (!fits(rest.substr(0, n), indent)) break;
                longest = n;
            }
            if (longest == 0) {
                longest = 1;
                while (longest < rest.size() && IsUtf8Continuation(rest[longest])) ++longest;
            }
            // A blank inside the date and time of the first row is no place to break.
            const std::size_t firstBlank = first ? indentText.size() : 1;
            cut = longest;
            const std::size_t blank = rest.substr(0, longest + 1).rfind(' ');
            if (blank != std::string_view::npos && blank >= firstBlank) cut = blank;
        }
        if (dc_) dc_->DrawTextAt(leftMargin_ + indent, row_ * lineHeight_, rest.substr(0, cut));
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    return true;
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
