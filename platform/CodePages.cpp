// 8-bit text of a table as UTF-8 by the code page its header names.
#include "platform/CodePages.h"

#include "platform/Text.h"

#include <iconv.h>


namespace platform {
namespace {

// The iconv name of a multi-byte page; nullptr for others.
const char* MultiByteName(int codePage) {
    switch (codePage) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "UHC";
    case 950: return "BIG5";
    default: return nullptr;
    }
}

// The text converted by iconv; false when it is no text of the page (or iconv lacks it).
bool Converted(std::string_view text, const char* name, std::string& out) {
    const iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(text);
    out.assign(text.size() * 4 + 4, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || fromLeft != 0) return false;
    out.resize(out.size() - toLeft);
    return true;
}

}  // namespace

std::string AsUtf8(std::string_view text, int codePage) {
    if (IsUtf8(text)) return std::string(text);
    if (const char16_t* high = SingleByteHigh(codePage)) {
        std::string out;
        out.reserve(text.size() * 2);
        for (const char byte : text) {
            const auto b = static_cast<unsigned char>(byte);
            // an unassigned byte stands for the control character of its number, as in AsUtf8
            AppendUtf8(out, b < 0x80 || high[b - 0x80] == 0 ? char32_t{b} : char32_t{high[b - 0x80]});
        }
        return out;
    }
    if (const char* name = MultiByteName(codePage)) {
        std::string out;
        if (Converted(text, name, out) && IsUtf8(out)) return out;
    }
    return AsUtf8(text);
}

}  // namespace platform
