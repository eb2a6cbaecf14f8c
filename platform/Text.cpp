// ASCII case changes, trimming, UTF-8 checks and cuts, and the reading of 8-bit text.
#include "platform/Text.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// The length of the UTF-8 sequence that starts with byte, 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

// Whether the sequence of the given length at text[i] is whole and well-formed.
bool WellFormedAt(std::string_view text, std::size_t i, std::size_t length) {
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (length == 3 && ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))) return false;
    if (length == 4 && ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))) return false;
    return true;
}

// Windows-1252's characters for the bytes 0x80..0x9F; 0 where the code page assigns none.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};


}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void UpperAsciiInPlace(std::string& text) {
    for (char& c : text) c = UpperAsciiLetter(c);
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    UpperAsciiInPlace(out);
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAsciiLetter(c);
    return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiLetter(a[i]) != LowerAsciiLetter(b[i])) return false;
    return true;
}

std::string_view TrimView(std::string_view text, std::string_view leading, std::string_view trailing) {
    const std::size_t first = text.find_first_not_of(leading);
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    const std::size_t last = text.find_last_not_of(trailing);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII, the most of every text, eight bytes at a time.
        std::uint64_t eight = 0;
        if (i + 8 <= text.size() && (std::memcpy(&eight, text.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (!WellFormedAt(text, i, length)) return false;
        i += length;
    }
    return true;
}

std::string CutToWidth(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    std::size_t cut = width;
    // Back over continuation bytes to the start of the character that does not fit whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

std::string AsUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0 && Cp1252High[b - 0x80] != 0) AppendUtf8(out, Cp1252High[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

}  // namespace platform
