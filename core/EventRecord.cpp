// One event: clearing, copying and trimming a row, its kind, and the texts of its type.
#include "core/EventRecord.h"

#include <cmath>
#include <cstring>

namespace knot {
namespace {

// Trims one text field of `width` characters (plus its terminator) in place. A field whose
// terminator went missing is cut at its width first; the bytes after the text are zeroed.
void TrimField(char* field, std::size_t width) {
    field[width] = '\0';
    std::size_t length = std::strlen(field);
    std::size_t start = 0;
    while (start < length && field[start] == ' ') ++start;
    std::size_t end = length;
    while (end > start && (field[end - 1] == ' ' || field[end - 1] == '\r' || field[end - 1] == '\n')) --end;
    const std::size_t kept = end - start;
    if (start > 0) std::memmove(field, field + start, kept);
    std::memset(field + kept, 0, width + 1 - kept);
}

}  // namespace

void CutToNotesLimit(NotesBuffer& notes) {
    if (notes.size() > NotesLimit - 1) notes.resize(NotesLimit - 1);
}

void TrimEventTexts(EventRecord& record) {
    TrimField(record.NAME, NameWidth);
    TrimField(record.ADDRESS1, AddressWidth);
    TrimField(record.ADDRESS2, AddressWidth);
    TrimField(record.ADDRESS3, AddressWidth);
    TrimField(record.PHONE, PhoneWidth);
    TrimField(record.EVENT, EventWidth);
}

bool IsAppointment(const EventRecord& record) {
    return record.TYPE == double{Appointment} || record.TYPE == double{MarkedAppointment};
}

// The field holds width characters and a terminator. The text ends at its first NUL byte, if
// any, and at the width; the rest of the field is zeroed.
void SetField(char* field, std::size_t width, std::string_view text) {
    if (field == nullptr) return;
    std::size_t length = text.size() < width ? text.size() : width;
    const void* nul = std::memchr(text.data(), '\0', length);
    if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, width + 1 - length);
}

std::string EventTypeText(double type) {
    if (!(type >= 0 && type <= 7) || std::floor(type) != type) return {};
    switch (static_cast<int>(type)) {
        case Annual: return "Annual";
        case BiMonthly: return "Bi-monthly";
        case Monthly: return "Monthly";
        case Appointment: return "Appointment";
        case Weekly: return "Weekly";
        case EveryOtherWeek: return "Every-Other-Weekly";
        case NthDayOfMonth: return "Day of Month";
        default: return {};  // MarkedAppointment has no text of its own
    }
}

}  // namespace knot
