// Texts of printed pages: centring on a 70-column line, underlining, and trimming of printed lines.
#include "core/PrintText.h"

#include "platform/Text.h"

namespace knot {

std::string CenterLine(std::string_view text) {
    const std::size_t width = PrintLineWidth;
    std::string line(text.size() < width ? (width - text.size()) / 2 : 0, ' ');
    line += text;
    return line;
}

std::string UnderlineOf(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c != ' ') c = '-';
    }
    return line;
}

std::string UnderlineOf() { return std::string(PrintLineWidth, '-'); }

void TrimText(std::string& text) { text = platform::TrimmedText(text); }

}  // namespace knot
