// Tests of the event record: clearing, copying, trimming, field widths, kinds and type texts.
#include "core/EventRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using knot::EventRecord;

// The thirteen fields as one readable line.
std::string Text(const EventRecord& r) {
    // Whole numbers print without decimals, so 5 gives 5 and 3.5 gives 3.500000. The size limit
    // also keeps infinity out of the integer cast, which would be undefined for it; NaN fails the
    // first comparison and takes the same way out.
    auto number = [](double value) {
        if (value == std::floor(value) && std::abs(value) < 1e15) return std::to_string(static_cast<long long>(value));
        return std::to_string(value);
    };
    // The text fields are read as C strings, so they must be terminated. A record straight from
    // Dirty has no terminators and must be cleared, copied over or trimmed before it comes here.
    return std::string("NAME[") + r.NAME + "] ADDRESS1[" + r.ADDRESS1 + "] ADDRESS2[" + r.ADDRESS2 +
           "] ADDRESS3[" + r.ADDRESS3 + "] PHONE[" + r.PHONE + "] EVENT[" + r.EVENT + "] TYPE " +
           number(r.TYPE) + " DAY " + number(r.DAY) + " MONTH " + number(r.MONTH) + " MINUTES " +
           number(r.MINUTES) + " HOURS " + number(r.HOURS) + " STARTYR " + number(r.STARTYR) +
           " NOTES " + std::to_string(r.NOTES);
}

// A record full of leftovers, as a buffer reused between reads would be.
EventRecord Dirty() {
    EventRecord r;
    // This overwrites the terminators as well as the texts. The numbers are assigned afterwards,
    // since the same byte pattern would leave meaningless doubles in them, and none is 0, so a
    // number that clearing misses stands out.
    std::memset(static_cast<void*>(&r), 'x', sizeof r);
    r.TYPE = 5;
    r.DAY = 9;
    r.MONTH = 9;
    r.MINUTES = 9;
    r.HOURS = 9;
    r.STARTYR = 1999;
    r.NOTES = 77;
    return r;
}

TEST(EventRecord, ClearedRecordIsAnAnnualEventWithNoDate) {
    EventRecord r = Dirty();
    knot::ClearEvent(r);
    EXPECT_EQ(Text(r), "NAME[] ADDRESS1[] ADDRESS2[] ADDRESS3[] PHONE[] EVENT[] TYPE 0 DAY 0 MONTH 0 "
                       "MINUTES 0 HOURS 0 STARTYR 0 NOTES 0");
    EXPECT_EQ(knot::EventTypeText(r.TYPE), "Annual");
    EXPECT_FALSE(knot::IsAppointment(r));
}

TEST(EventRecord, CopyTakesAllThirteenFields) {
    EventRecord source;
    knot::ClearEvent(source);
    knot::SetField(source.NAME, knot::NameWidth, "Ada");
    knot::SetField(source.ADDRESS1, knot::AddressWidth, "1 Lane");
    knot::SetField(source.ADDRESS2, knot::AddressWidth, "Town");
    knot::SetField(source.ADDRESS3, knot::AddressWidth, "County");
    knot::SetField(source.PHONE, knot::PhoneWidth, "555-0100");
    knot::SetField(source.EVENT, knot::EventWidth, "Dentist Appointment");
    // 9:05 pm: the MINUTES column holds the hour, HOURS the minute.
    source.TYPE = knot::Appointment;
    source.DAY = 14;
    source.MONTH = 3;
    source.MINUTES = 21;
    source.HOURS = 5;
    source.STARTYR = 2024;
    source.NOTES = 12;
    // Starting from leftovers exposes a field that the copy skips: it would still show a run of x
    // or one of the old numbers.
    EventRecord destination = Dirty();
    knot::CopyEvent(destination, source);
    EXPECT_EQ(Text(destination), "NAME[Ada] ADDRESS1[1 Lane] ADDRESS2[Town] ADDRESS3[County] PHONE[555-0100] "
                                 "EVENT[Dentist Appointment] TYPE 3 DAY 14 MONTH 3 MINUTES 21 HOURS 5 "
                                 "STARTYR 2024 NOTES 12");
    // Source and destination may be the same record, and copying it onto itself must not lose
    // anything.
    knot::CopyEvent(destination, destination);
    EXPECT_EQ(Text(destination), Text(source));
}

TEST(EventRecord, TrimRemovesLeadingBlanksThenTrailingBlanksAndLineEnds) {
    struct Row { const char* name; std::string input; std::string expected; };
    // The two ends follow different rules: only blanks go from the front, while blanks, CR and LF
    // go from the back in any mixture. So "Ada \r\n \r\n" shrinks to Ada, but a line end before
    // Ada stays, and tabs stay at both ends.
    const Row rows[] = {
        {"two leading and three trailing blanks", "  Ada   ", "Ada"},
        {"trailing CR LF and blanks", "Ada \r\n \r\n", "Ada"},
        {"leading line ends stay", "\r\nAda", "\r\nAda"},
        {"inner blanks stay", " Ada  Lovelace ", "Ada  Lovelace"},
        {"tabs are not blanks", "\tAda\t", "\tAda\t"},
        {"all blanks", "     ", ""},
        {"empty", "", ""},
        {"a full column of text", std::string(80, 'n'), std::string(80, 'n')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventRecord r;
        knot::ClearEvent(r);
        // memcpy adds no terminator, so the text relies on the zeros that ClearEvent left behind
        // it. The longest input, 80 characters, fills the column and leaves just the terminator's
        // place.
        std::memcpy(r.NAME, row.input.data(), row.input.size());
        std::memcpy(r.EVENT, row.input.data(), row.input.size());
        // PHONE is narrower than the other two fields, so the copy is limited to its width;
        // otherwise the 80-character row would run into the fields behind it. The expected text is
        // shortened in the same way below.
        std::memcpy(r.PHONE, row.input.data(), std::min(row.input.size(), knot::PhoneWidth));
        knot::TrimEventTexts(r);
        EXPECT_EQ(std::string(r.NAME), row.expected);
        EXPECT_EQ(std::string(r.EVENT), row.expected);
        EXPECT_EQ(std::string(r.PHONE), row.expected.substr(0, knot::PhoneWidth));
    }

    // A field whose terminator was overwritten is cut at its width, not read past its end.
    EventRecord r = Dirty();
    knot::TrimEventTexts(r);
    EXPECT_EQ(std::string(r.NAME), std::string(knot::NameWidth, 'x'));
    EXPECT_EQ(std::string(r.PHONE), std::string(knot::PhoneWidth, 'x'));
    EXPECT_EQ(std::string(r.ADDRESS3), std::string(knot::AddressWidth, 'x'));
}

TEST(EventRecord, SetFieldCutsToTheColumnWidth) {
    struct Row { const char* name; std::string input; std::size_t width; std::string expected; };
    // The last row passes its length of 4 explicitly, because building the string from the literal
    // alone would already stop at the NUL and SetField would never see the byte after it.
    const Row rows[] = {
        {"85 characters in an 80-wide column", std::string(80, 'a') + "bcdef", 80, std::string(80, 'a')},
        {"exactly the width", std::string(40, 'p'), 40, std::string(40, 'p')},
        {"a short text", "Birthday", 80, "Birthday"},
        {"an empty text", "", 80, ""},
        {"a text ends at a NUL byte", std::string("Bo\0b", 4), 80, "Bo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Room for the widest column, 80, and its terminator.
        char field[81];
        std::memset(field, 'z', sizeof field);
        knot::SetField(field, row.width, row.input);
        EXPECT_EQ(std::string(field), row.expected);
        // Nothing of the old contents is left behind the text.
        for (std::size_t i = row.expected.size(); i <= row.width; ++i) EXPECT_EQ(field[i], '\0') << i;
        // The first byte behind the terminator must still hold the filler, index 41 for a width of
        // 40. At width 80 that byte would lie outside the array, so the check is left out.
        if (row.width < 80) {
            EXPECT_EQ(field[row.width + 1], 'z') << "wrote past the field";
        }
    }
}

TEST(EventRecord, StoredColumnsOfEachKind) {
    struct Row { const char* name; double type, day, month, minutes, hours, startyr; bool appointment; const char* typeText; };
    // TYPE must match a kind exactly, without rounding or truncation: 3.5 cut down and 2.999
    // rounded up would both become 3, an appointment. A marked appointment counts as an
    // appointment but has no type text. In the nth-weekday row DAY 1 is Monday and MINUTES 5 means
    // the last one in the month.
    const Row rows[] = {
        {"birthday with its year", knot::Annual, 12, 7, 0, 0, 1961, false, "Annual"},
        {"bi-monthly", knot::BiMonthly, 3, 0, 0, 0, 0, false, "Bi-monthly"},
        {"monthly on the 20th", knot::Monthly, 20, 0, 0, 0, 0, false, "Monthly"},
        {"appointment at 9:05 pm", knot::Appointment, 14, 3, 21, 5, 2024, true, "Appointment"},
        {"weekly on Saturday", knot::Weekly, 6, 0, 0, 0, 0, false, "Weekly"},
        {"every other week", knot::EveryOtherWeek, 10, 1, 0, 0, 2024, false, "Every-Other-Weekly"},
        {"marked appointment", knot::MarkedAppointment, 14, 3, 9, 30, 2024, true, ""},
        {"last Monday of May", knot::NthDayOfMonth, 1, 5, 5, 0, 0, false, "Day of Month"},
        {"type 8 is no type", 8, 1, 1, 0, 0, 0, false, ""},
        {"type -1 is no type", -1, 1, 1, 0, 0, 0, false, ""},
        {"type 3.5 is no type", 3.5, 1, 1, 0, 0, 0, false, ""},
        {"type 2.999 is no type", 2.999, 1, 1, 0, 0, 0, false, ""},
        {"type 6.0000001 is no type", 6.0000001, 1, 1, 0, 0, 0, false, ""},
        {"a NaN type", std::numeric_limits<double>::quiet_NaN(), 1, 1, 0, 0, 0, false, ""},
        {"an infinite type", std::numeric_limits<double>::infinity(), 1, 1, 0, 0, 0, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventRecord r;
        knot::ClearEvent(r);
        r.TYPE = row.type;
        r.DAY = row.day;
        r.MONTH = row.month;
        r.MINUTES = row.minutes;
        r.HOURS = row.hours;
        r.STARTYR = row.startyr;
        EventRecord copy;
        // The checks run on a copy, so they also show that fractions, NaN and infinity pass
        // through CopyEvent unaltered.
        knot::CopyEvent(copy, r);
        EXPECT_EQ(knot::IsAppointment(copy), row.appointment);
        EXPECT_EQ(knot::EventTypeText(copy.TYPE), row.typeText);
        // Comparing as text lets the NaN row pass, since a NaN is never equal to itself as a
        // number.
        EXPECT_EQ(Text(copy), Text(r));
    }
    EXPECT_EQ(knot::HolidayTypeText, "Holiday");
}

TEST(EventRecord, NotesAreCutToTheBufferLimit) {
    struct Row { const char* name; std::size_t length; std::size_t expected; };
    // The longest text kept is one short of NotesLimit, so a text of exactly NotesLimit characters
    // already loses its last one.
    const Row rows[] = {
        {"empty", 0, 0},
        {"just fits", knot::NotesLimit - 1, knot::NotesLimit - 1},
        {"one too many", knot::NotesLimit, knot::NotesLimit - 1},
        {"far too long", 100000, knot::NotesLimit - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        knot::NotesBuffer notes(row.length, 'n');
        // The marker shows that the cut takes characters from the end and keeps the start. The
        // test for empty is needed because front on an empty buffer is undefined.
        if (!notes.empty()) notes.front() = 'A';
        knot::CutToNotesLimit(notes);
        EXPECT_EQ(notes.size(), row.expected);
        if (!notes.empty()) {
            EXPECT_EQ(notes.front(), 'A');
        }
    }
}

}  // namespace
