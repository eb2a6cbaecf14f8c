// ASCII case changes and trimming.
#include "platform/Text.h"

namespace platform {

void UpperAsciiInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    UpperAsciiInPlace(out);
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view TrimView(std::string_view text, std::string_view leading, std::string_view trailing) {
    const std::size_t first = text.find_first_not_of(leading);
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    const std::size_t last = text.find_last_not_of(trailing);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace platform
