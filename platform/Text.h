// Small text helpers used across the program: ASCII case changes, trimming, UTF-8 checks and cuts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Blanks, tabs, carriage returns and line feeds.
inline constexpr std::string_view Whitespace = " \t\r\n";

// a-z become A-Z (or the reverse); every other byte, including those of UTF-8 sequences, is kept.
inline char UpperAsciiLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
void UpperAsciiInPlace(std::string& text);
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Whether two names are equal, ASCII letters compared without regard to case (as the old file
// system and settings file compared names).
bool SameNoCase(std::string_view a, std::string_view b);

// The text without the leading characters found in `leading` and the trailing characters
// found in `trailing`.
std::string_view TrimView(std::string_view text, std::string_view leading = Whitespace,
                          std::string_view trailing = Whitespace);
inline std::string Trimmed(std::string_view text, std::string_view leading = Whitespace,
                           std::string_view trailing = Whitespace) {
    return std::string(TrimView(text, leading, trailing));
}
// A text as the program keeps and compares it: without its leading blanks and its trailing
// blanks, carriage returns and line feeds (a column's padding, a line's end).
inline std::string TrimmedText(std::string_view text) { return Trimmed(text, " ", " \r\n"); }

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsUtf8(std::string_view text);

// The longest start of a UTF-8 text of at most width bytes that ends on a character boundary.
std::string CutToWidth(std::string_view text, std::size_t width);

// Appends a character of the Basic Multilingual Plane (below U+10000) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Text from a table or file as UTF-8. Tables hold UTF-8, but those of older programs hold 8-bit
// text: a text that is valid UTF-8 is kept as it is; any other is read as Windows-1252 (the five
// bytes that code page leaves unassigned stand for the control characters of the same number).
std::string AsUtf8(std::string_view text);

}  // namespace platform
