// The texts an event carries to and from a calendar: title, details, notes, cuts to column widths.
#include "exchange/EventTexts.h"

#include "core/Wording.h"

namespace knot {
namespace {

// Builds the title and details of an event for a calendar, converts notes between the calendar's
// and the table's line ends, and makes texts fit for one-line columns and identifiers. The
// functions work on their arguments alone and share no state, so they can be called in any order.
// The two codes below are compared with what PictureCode finds in EVENT; a match selects the
// possessive title.
constexpr int BirthdayPicture = 101;
constexpr int WeddingPicture = 102;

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
        // The carriage return of a pair is dropped and a lone one becomes a line feed: "a\r\nb\rc"
        // gives "a\nb\nc".
        if (notes[i] == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n') continue;
        text += notes[i] == '\r' ? '\n' : notes[i];
    }
    return text;
}

std::string NotesFromCalendar(std::string_view text) {
    std::string notes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Carriage returns already there go first, so "a\r\nb" and "a\nb" both end as "a\r\nb" and
        // no pair is doubled.
        if (text[i] == '\r') continue;
        if (text[i] == '\n') notes += '\r';
        notes += text[i];
    }
    return notes;
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and blanked without the
        // cast.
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
