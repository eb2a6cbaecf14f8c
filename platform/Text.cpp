// ASCII case changes and trimming.
#include "platform/Text.h"

namespace platform {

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

}  // namespace platform
