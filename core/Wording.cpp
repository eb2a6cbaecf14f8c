// Wording of event lines and the keyword rule that picks their pictures.
#include "core/Wording.h"

#include "core/Dates.h"
#include "core/HeaderLine.h"
#include "core/Occurrences.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace knot {
namespace {

// Words the lines of the list and picks pictures by keywords found in a text. ListedLineText is
// the widest entry: an event line is read by ReadLineRecord and worded by ListLineText, which
// treats appointments apart from events dated by LineDate, while a heading goes to HeadingText.
// The picture lookups and the birthday and wedding wording share one keyword table, so changing
// its rows can change both pictures and text.
struct KeywordRow {
    std::initializer_list<const char*> keywords;
    int picture;
    int bigPicture;
};

// Tried in this order; the first keyword found anywhere in the upper-cased text decides.
const std::array<KeywordRow, 20>& KeywordTable() {
    // Order matters where keywords overlap: "CAR PAYMENT" also contains "CAR" and "PAY", so its
    // row must come before theirs. Matches inside longer words count too: "Parents evening"
    // contains "RENT" and gets 126.
    static const std::array<KeywordRow, 20> table = {{
        {{"***"}, 105, 118},
        {{"BIRTHDAY"}, 101, 110},
        {{"WEDDING"}, 102, 111},
        {{"GRADUATION", "COMMENCEMENT"}, 138, 139},
        {{"EYE", "GLASSES"}, 137, 136},
        {{"DOCTOR", "DENTIST", "VETERINARY"}, 140, 141},
        {{"APPOINTMENT"}, 103, 112},
        {{"VACATION", "TRAVEL"}, 130, 129},
        {{"TRIP", "FLY"}, 133, 134},
        {{"CAR PAYMENT"}, 109, 115},
        {{"CAR", "DRIVE"}, 106, 113},
        {{"MORTGAGE", "HOUSE"}, 108, 116},
        {{"TAX"}, 107, 117},
        {{"ALLOWANCE", "RENT"}, 126, 125},
        {{"TRASH", "GARBAGE", "RECYCLING"}, 124, 123},
        {{"HOLIDAY"}, 127, 128},
        {{"CLASS", "TEST", "EXAM"}, 131, 132},
        {{"PAY"}, 126, 125},
        {{"CHURCH", "TEMPLE", "SYNAGOGUE", "WORSHIP"}, 142, 143},
        {{"FESTIVAL", "CARNIVAL", "CIRCUS", "ZOO", "SHOW", "PLAY"}, 144, 145},
    }};
    return table;
}

// The row of the first keyword found in the first `limit` characters of text, or null; rows
// from firstRow up to (not including) endRow are tried.
const KeywordRow* FindKeywordRow(std::string_view text, std::size_t limit, std::size_t firstRow,
                                 std::size_t endRow = KeywordTable().size()) {
    // The cut comes before the search, so a keyword that runs past the limit is not found.
    std::string upper(text.substr(0, limit));
    // A zero byte ends the text, as in a fixed-size record field.
    if (const auto nul = upper.find('\0'); nul != std::string::npos) upper.resize(nul);
    UpperAscii(upper);
    const auto& table = KeywordTable();
    for (std::size_t i = firstRow; i < std::min(endRow, table.size()); ++i) {
        for (const char* keyword : table[i].keywords) {
            if (upper.find(keyword) != std::string::npos) return &table[i];
        }
    }
    return nullptr;
}

std::string Description(const EventRecord& record, int year, DescriptionLength length) {
    return length == DescriptionLength::Whole ? FullEventDescription(record, year) : EventDescription(record, year);
}

std::string DateAndDescription(const OccurrenceDate& date, const EventRecord& record, DescriptionLength length) {
    // The year of the listed occurrence drives the count of years: a birthday with STARTYR 1950
    // listed for January 1996 reads "46th", even when the list is viewed in December 1995.
    return DateText(date.month, date.day) + "  " + Description(record, date.year, length);
}

}  // namespace

int PictureCode(std::string_view text) {
    const KeywordRow* row = FindKeywordRow(text, 99, 0);
    return row ? row->picture : DefaultPicture;
}

int BigPictureCode(std::string_view text) {
    // Starting at row 1 skips "***", so a text is judged by its other words: "*** Holiday ***"
    // gives 128 here but 105 from PictureCode.
    const KeywordRow* row = FindKeywordRow(text, 199, 1);
    return row ? row->bigPicture : DefaultBigPicture;
}

std::string OrdinalText(int n) {
    if (n <= 0) return {};
    const char* suffix = "th ";
    // A tens digit of 1 keeps "th": 11 and 112 give "11th " and "112th ", while 121 gives "121st
    // ". The trailing space lets the event text follow directly.
    if ((n / 10) % 10 != 1) {
        switch (n % 10) {
        case 1: suffix = "st "; break;
        case 2: suffix = "nd "; break;
        case 3: suffix = "rd "; break;
        default: break;
        }
    }
    return std::to_string(n) + suffix;
}

std::string FullEventDescription(const EventRecord& record, int year) {
    const std::string name = record.NAME;
    const std::string event = record.EVENT;
    // Birthdays and weddings are the events whose picture is theirs: the first keyword found is
    // theirs, so only the rows up to theirs need trying.
    const KeywordRow* row = FindKeywordRow(event, 99, 0, 3);
    const int code = row ? row->picture : DefaultPicture;
    std::string text;
    // These are the picture numbers of the BIRTHDAY and WEDDING rows, so renumbering them in the
    // table would lose the possessive wording. NAME "Ann", EVENT "Birthday", STARTYR 1950 and year
    // 1995 give "Ann's 45th Birthday".
    if (code == 101 || code == 102) {
        if (record.STARTYR != 0) {
            const int startYear = FieldNumber(record.STARTYR);
            // Without the test, NoFieldNumber would be subtracted and yield about a million years.
            // A count of 0 or less adds no ordinal, so the starting year itself reads "Ann's
            // Birthday".
            const int years = startYear == NoFieldNumber ? 0 : year - startYear;
            text = name + "'s " + OrdinalText(years) + event;
        } else {
            text = name + "'s " + event;
        }
    } else if (!name.empty()) {
        text = name + " " + event;
    } else {
        text = event;
    }
    return text;
}

std::string EventDescription(const EventRecord& record, int year) {
    std::string text = FullEventDescription(record, year);
    // Only the description is cut; a date put in front of it comes on top of the 79 characters.
    if (text.size() > 79) text.resize(79);
    return text;
}

int DescriptionYear(const EventRecord& record) {
    // STARTYR is the appointment's own year, so the count of years comes to 0 and no ordinal
    // appears.
    if (IsAppointment(record)) return FieldNumber(record.STARTYR);
    return OccurrenceYear(FieldNumber(record.MONTH), FieldNumber(record.DAY));
}

std::string EventDescription(const EventRecord& record) { return EventDescription(record, DescriptionYear(record)); }

std::string AppointmentLineText(const EventRecord& record, DescriptionLength length) {
    return DateText(FieldNumber(record.MONTH), FieldNumber(record.DAY)) + " " +
           TimeText(FieldNumber(AppointmentHour(record)), FieldNumber(AppointmentMinute(record))) + "  " +
           Description(record, FieldNumber(record.STARTYR), length);
}

OccurrenceDate LineDate(const EventRecord& record, const ListItem& line) {
    OccurrenceDate date;
    // A month of 0 means the line carries no date, and the date is then worked out from the
    // record.
    if (line.month != 0) {
        date = InOccurrenceYear(line.month, line.day);
    } else if (HasType(record.TYPE, NthDayOfMonth)) {
        // ResolveNthWeekday overwrites the weekday in DAY with a day of the month, so it works on
        // a copy. For the fourth Thursday of November 1995, DAY goes from 4 to 23, which would no
        // longer be a weekday if resolved again.
        EventRecord copy;
        CopyEvent(copy, record);
        date.year = ResolveNthWeekday(copy);
        date.month = FieldNumber(copy.MONTH);
        date.day = FieldNumber(copy.DAY);
    } else {
        date = InOccurrenceYear(FieldNumber(record.MONTH), FieldNumber(record.DAY));
    }
    // This comes last so that a year set on the line wins over the one derived in whichever branch
    // ran.
    if (line.year != 0) date.year = line.year;
    return date;
}

std::string ListLineText(const EventRecord& record, const ListItem& line, DescriptionLength length) {
    // An appointment takes its date from the record alone; the line's month, day and year are not
    // used.
    if (IsAppointment(record)) return AppointmentLineText(record, length);
    return DateAndDescription(LineDate(record, line), record, length);
}

int LinePictureCode(const ListItem& line, std::string_view lineText) {
    // Holiday rows skip the keywords, so one named "Tax Day" does not get the TAX picture.
    if (line.fromHoliday) return HolidayPicture;
    return PictureCode(lineText);
}

bool ReadLineRecord(EventRows& rows, const ListItem& line, EventRecord& record) {
    // line.code counts rows from 0 and EventRows from 1, so code 0 reads row 1.
    const bool read = line.fromHoliday ? rows.ReadHoliday(line.code + 1, record, nullptr)
                                       : rows.ReadEvent(line.code + 1, record, nullptr);
    // ListedLineText ignores the result, so a failed read must leave an empty record rather than
    // leftover texts.
    if (!read) ClearEvent(record);
    return read;
}

std::string ListedLineText(EventRows& rows, const ListItem& line, int daysAhead, DescriptionLength length) {
    // This test comes first because code is a row index on an event line but a heading code
    // otherwise.
    if (IsEventLine(line)) {
        EventRecord record;
        ReadLineRecord(rows, line, record);
        return ListLineText(record, line, length);
    }
    // Returning here gives a separator an empty text, where HeadingText would give a single space.
    if (!line.heading || line.code == BlankSeparator) return {};
    return HeadingText(line.code, daysAhead);
}

}  // namespace knot
