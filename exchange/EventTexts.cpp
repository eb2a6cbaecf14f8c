// The texts an event carries to and from a calendar: title, details, notes, cuts to column widths.
#include "exchange/EventTexts.h"

#include "core/Wording.h"

namespace knot {
namespace {

constexpr int BirthdayPicture = 101;
constexpr int WeddingPicture = 102;

// The length of the UTF-8 sequence that starts with byte, 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::string SummaryText(std::string_view name, std::string_view event) {
    const int picture = PictureCode(event);
    if (picture == BirthdayPicture || picture == WeddingPicture)
        return std::string(name) + "'s " + std::string(event);
    if (name.empty()) return std::string(event);
    return std::string(name) + " " + std::string(event);
}

std::string DetailsText(const EventRecord& record) {
    std::string text;
    for (const char* line : {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3}) {
        if (*line == '\0') continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    if (record.PHONE[0] != '\0') {
        if (!text.empty()) text += '\n';
        text += "Phone: ";
        text += record.PHONE;
    }
    return text;
}

std::string NotesToCalendar(std::string_view notes) {
    std::string text;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n') continue;
        text += notes[i] == '\r' ? '\n' : notes[i];
    }
    return text;
}

std::string NotesFromCalendar(std::string_view text) {
    std::string notes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') notes += '\r';
        notes += text[i];
    }
    return notes;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        if (length == 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return false;
        }
        if (length == 4) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return false;
        }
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

std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return line;
}

std::uint64_t StableHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace knot
