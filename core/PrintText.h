// Texts of printed pages: centring on a 70-column line, underlining, and trimming of printed lines.
#pragma once

#include <string>
#include <string_view>

namespace knot {

// The width of a printed line that headings are centred on, in characters of the printer font.
inline constexpr int PrintLineWidth = 70;

// text preceded by (70 - length) / 2 spaces, the division truncating towards zero: a text of 70
// characters or more gets none.
std::string CenterLine(std::string_view text);

// A text of the same length in which every character other than a space is '-': the leading
// spaces of a centred text and the spaces between words stay spaces.
std::string UnderlineOf(std::string_view text);
// With no text at all: 70 dashes.
std::string UnderlineOf();

// Leading spaces, then trailing spaces, carriage returns and line feeds removed, in place.
void TrimText(std::string& text);

}  // namespace knot
