// The page layout shared by the printed list and the printed event: rows, headings, page breaks and copies.
#pragma once

#include "framework/DeviceContext.h"
#include "platform/windowing/PrintDialog.h"

#include <memory>
#include <string_view>

namespace knot {

// Text drawn row by row on the pages of a print job, in the printer's own font (a fixed-pitch
// 10-point font) and device units:
//   line height = height + external leading of the font;
//   left margin = 5 x the widest character;
//   a row r is drawn with its top at r x line height, row 0 at the top of the printable area
//   (it stays empty);
//   the row limit L = page height / line height - 3.
// Each copy begins on a page of its own with the PrintHead heading centred on row 1 and its
// underline on row 2, and goes on at row 4 as page 1; every further page of a copy carries
// "*** Page %d ***" and its underline on rows 1 and 2 and goes on at row 4.
class PrintedPages {
public:
    explicit PrintedPages(platform::PrintJob& job);
    ~PrintedPages();
    PrintedPages(const PrintedPages&) = delete;
    PrintedPages& operator=(const PrintedPages&) = delete;

    int LineHeight() const { return lineHeight_; }
    int LeftMargin() const { return leftMargin_; }
    int RowLimit() const { return rowLimit_; }
    int Row() const { return row_; }
    int Page() const { return page_; }

    // Starts the document under name; false when the printer cannot start it.
    bool Start(std::string_view documentName);
    // Begins a copy: a new page after the pages of an earlier copy, the heading (PrintHead read
    // now) on rows 1 and 2, row 4, page 1. False when the printer reports an error at the new
    // page: the job is over.
    bool BeginCopy();
    // Draws text at the left margin on the current row; an empty text draws nothing.
    void Draw(std::string_view text);
    // Draws text as Draw does, but a text wider than the page is broken (at a blank where there
    // is one) and goes on at the next rows, indented to where the words of a list line begin
    // (after its date and time, "05/19 02:05pm  "), or by four characters; a page break comes
    // between the rows when they reach the limit. Ends on the text's last row. False when the
    // printer reports an error at a page break: the job is over.
    bool DrawWrapped(std::string_view text);
    void Down(int rows = 1) { row_ += rows; }
    // The page break: once the row has reached the limit, the page ends and the next one begins
    // with its page heading, at row 4. False when the printer reports an error: the job is over.
    bool BreakIfFull();
    // The page of a copy is done; the next copy, if any, begins on a new page.
    void EndCopy() { pageDone_ = true; }
    // Ends the document; false when the printer reports an error.
    bool Finish();

private:
    void drawHeading(std::string_view centred);

    platform::PrintJob& job_;
    std::unique_ptr<fw::DeviceContext> dc_;
    int lineHeight_ = 1;
    int leftMargin_ = 0;
    int pageWidth_ = 0;
    int rowLimit_ = 0;
    int row_ = 1;
    int page_ = 1;
    bool firstCopy_ = true;
    bool pageDone_ = false;
};

}  // namespace knot
