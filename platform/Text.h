// Small text helpers used across the program: ASCII case changes and trimming of chosen characters.
#pragma once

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

}  // namespace platform
