// One event: the thirteen columns of an events, archive or holiday table row, and its kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace knot {

// The value stored in TYPE.
enum EventType : int {
    Annual = 0,
    BiMonthly = 1,
    Monthly = 2,
    Appointment = 3,
    Weekly = 4,
    EveryOtherWeek = 5,
    MarkedAppointment = 6,
    NthDayOfMonth = 7,
};

// Column widths of the six text columns.
inline constexpr std::size_t NameWidth = 80;
inline constexpr std::size_t AddressWidth = 80;
inline constexpr std::size_t PhoneWidth = 40;
inline constexpr std::size_t EventWidth = 80;

// One row. Texts are zero-terminated and one longer than their column; numbers are whole
// numbers held as doubles and compared exactly. MINUTES holds the HOUR of an appointment and
// HOURS its MINUTE; for NthDayOfMonth, MINUTES holds the ordinal (1..4, 5 = last) and DAY the
// weekday. NOTES is the memo block number of the row's notes, 0 for none.
struct EventRecord {
    char NAME[NameWidth + 1] = {};
    char ADDRESS1[AddressWidth + 1] = {};
    char ADDRESS2[AddressWidth + 1] = {};
    char ADDRESS3[AddressWidth + 1] = {};
    char PHONE[PhoneWidth + 1] = {};
    char EVENT[EventWidth + 1] = {};
    double TYPE = 0;
    double DAY = 0;
    double MONTH = 0;
    double MINUTES = 0;
    double HOURS = 0;
    double STARTYR = 0;
    std::uint32_t NOTES = 0;
};

// The columns that carry more than their names say, read and set by what they hold.
// An appointment's hour is in MINUTES and its minute in HOURS.
inline double AppointmentHour(const EventRecord& record) { return record.MINUTES; }
inline double AppointmentMinute(const EventRecord& record) { return record.HOURS; }
// The appointment's hour of the day, 0..23: a stored 24, as older saves of "12:30 pm" left it,
// is noon's hour.
inline double AppointmentClockHour(const EventRecord& record) {
    const double hour = AppointmentHour(record);
    return hour == 24 ? 12 : hour;
}
inline void SetAppointmentTime(EventRecord& record, double hour, double minute) {
    record.MINUTES = hour;
    record.HOURS = minute;
}
// The week of the month of an NthDayOfMonth event, 1..4 or 5 for the last, is in MINUTES.
inline constexpr int LastWeekOrdinal = 5;
inline double NthOrdinal(const EventRecord& record) { return record.MINUTES; }
inline void SetNthOrdinal(EventRecord& record, double ordinal) { record.MINUTES = ordinal; }

// The notes that travel beside a record: at most NotesLimit - 1 characters.
inline constexpr std::size_t NotesLimit = 30000;
using NotesBuffer = std::string;
// Passed as the notes of a read, this text means "no notes wanted", as an absent buffer does.
inline constexpr std::string_view NoMemo = "NOMEMO";
// Cuts a text to what a NotesBuffer holds.
void CutToNotesLimit(NotesBuffer& notes);

// All texts empty, all numbers 0, NOTES 0: an Annual event with no date.
inline void ClearEvent(EventRecord& record) { record = EventRecord{}; }
inline void CopyEvent(EventRecord& destination, const EventRecord& source) { destination = source; }
// Leading blanks, then trailing blanks, carriage returns and line feeds removed from the six texts.
void TrimEventTexts(EventRecord& record);
// TYPE is Appointment or MarkedAppointment.
bool IsAppointment(const EventRecord& record);
// Stores a text in a field of the given width, cut to the width.
void SetField(char* field, std::size_t width, std::string_view text);
// The display text of a type (string 51030 + TYPE), empty for MarkedAppointment and for
// values outside 0..7.
std::string EventTypeText(double type);
// The word used for rows of the holiday table (string 51036).
inline constexpr std::string_view HolidayTypeText = "Holiday";

}  // namespace knot
