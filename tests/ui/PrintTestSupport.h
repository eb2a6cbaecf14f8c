// Shared pieces of the print tests: the print dialog answered into a PDF, and the printed pages read back as text.
#pragma once

#include "platform/windowing/PrintDialog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace printtest {

// A page of w x h millimetres without margins: the printable area is the whole sheet, so the
// left margin of the text is exactly five characters from the paper's edge.
inline QPageLayout Sheet(double widthMm = 210, double heightMm = 297) {
    return QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Answers every print dialog with the copies, the collate box and the page, printing into a PDF
// file of a temporary directory; records the setups asked for. Undone when the object goes.
class PrintAnswers {
public:
    explicit PrintAnswers(int copies = 1, bool collate = true, QPageLayout layout = Sheet())
        : pdf_(dir_.file("printed.pdf")) {
        platform::ClearPrintLog();
        platform::SetPrintAnswerer([this, copies, collate, layout](const platform::PrintSetup&) {
            if (cancel_) return std::optional<platform::PrintAnswer>();
            return std::optional<platform::PrintAnswer>(platform::PrintAnswer{copies, collate, pdf_, layout});
        });
    }
    ~PrintAnswers() {
        platform::SetPrintAnswerer(nullptr);
        platform::SetPageFailureForTesting(0);
    }
    PrintAnswers(const PrintAnswers&) = delete;
    PrintAnswers& operator=(const PrintAnswers&) = delete;

    void Cancel() { cancel_ = true; }
    // Prints into a file the printer cannot open.
    void UnwritableFile() { pdf_ = dir_.file("no/such/directory/printed.pdf"); }
    const std::string& pdf() const { return pdf_; }

private:
    testsupport::TempDir dir_;
    std::string pdf_;
    bool cancel_ = false;
};

// The printed pages as text, one string per printed row from row 1 (pdftotext -layout with the
// printer font's pitch): the five characters of the left margin taken off, trailing blanks
// removed. A row that starts inside the margin keeps a "<" mark, so a test sees it.
using Pages = std::vector<std::vector<std::string>>;

inline Pages ReadPages(const std::string& pdf) {
    const testsupport::CommandResult text =
        testsupport::RunCommand("pdftotext -layout -fixed 6.0675 " + testsupport::ShellQuote(pdf) + " - 2>&1");
    EXPECT_EQ(text.exitCode, 0) << text.out;
    Pages pages;
    std::string page;
    std::istringstream all(text.out);
    while (std::getline(all, page, '\f')) {
        std::vector<std::string> rows;
        std::istringstream lines(page);
        std::string line;
        while (std::getline(lines, line)) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (line.empty()) {
                rows.push_back(line);
            } else if (line.compare(0, 5, "     ") == 0) {
                rows.push_back(line.substr(5));
            } else {
                rows.push_back("<" + line);
            }
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        pages.push_back(rows);
    }
    // The text after the last form feed is no page.
    if (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

inline std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

inline std::string Join(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

// The whole document as text, each page introduced by "== page n ==".
inline std::string Describe(const Pages& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) out += "== page " + std::to_string(i + 1) + " ==\n" + Join(pages[i]);
    return out;
}

// How the jobs ended, as "name: pages, end" lines.
inline std::string Jobs() {
    std::string out;
    for (const platform::PrintJobRecord& job : platform::PrintJobsDone()) {
        const char* end = job.end == platform::JobEnd::Ended ? "ended"
                          : job.end == platform::JobEnd::Aborted ? "aborted" : "not started";
        out += job.documentName + ": " + std::to_string(job.pages) + " pages, " + end + "\n";
    }
    return out;
}

}  // namespace printtest
