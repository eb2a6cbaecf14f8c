// The event editor's form: box texts from a record, kind layouts, and the record made from the texts with its date and time checks.
#include "core/EventForm.h"

#include "core/Dates.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

namespace knot {
namespace {

// What a numeric column of width 8 without decimals can hold.
constexpr int ColumnLowest = -9999999;
constexpr int ColumnHighest = 99999999;

bool Is(double type, EventType kind) { return type == static_cast<double>(kind); }
bool IsAppointmentType(double type) { return Is(type, Appointment) || Is(type, MarkedAppointment); }

// A whole number of a numeric column as text ("%.0f").
std::string Whole(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// A column value as an int, held within int (the table may hold any number).
int AsInt(double value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The integer that starts a text, held within what the table's number columns can store, so
// that nothing typed makes a row unwritable.
double ColumnNumber(int value) { return std::clamp(value, ColumnLowest, ColumnHighest); }

// The TYPE a save stores for a kind: any value outside the seven kinds is saved as Annual.
double SavedType(double type) {
    for (EventType kind : {Annual, BiMonthly, Monthly, Appointment, Weekly, EveryOtherWeek, MarkedAppointment,
                           NthDayOfMonth})
        if (Is(type, kind)) return kind;
    return Annual;
}

std::string Quoted(const std::string& text) { return "\"" + platform::TrimmedText(text) + "\""; }

FormRefusal RefuseMonth(const std::string& text, int month) {
    if (month >= 1 && month <= 12) return {};
    return {FormBox::Month, "The Month box holds " + Quoted(text) + ", which is no month: type a month from 1 to 12."};
}

// A day of the month; with a month, a day that month has (29 February is allowed).
FormRefusal RefuseDay(const std::string& text, int day, int month) {
    const int last = month >= 1 && month <= 12 ? MonthLength(month, 2000) : 31;
    if (day >= 1 && day <= last) return {};
    const std::string days = "a day from 1 to " + std::to_string(last);
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
        return {FormBox::Day, "The Day box holds " + Quoted(text) + ", but month " + std::to_string(month) +
                                  " has no such day: type " + days + "."};
    return {FormBox::Day, "The Day box holds " + Quoted(text) + ", which is no day of a month: type " + days + "."};
}

// An appointment's day must exist in the year it falls in: 29 February only in a leap year.
FormRefusal RefuseDayInYear(const std::string& text, int day, int month, int year) {
    if (month != 2 || day != 29 || FebruaryLength(year) == 29) return {};
    return {FormBox::Day, "The Day box holds " + Quoted(text) + ", but February " + std::to_string(year) +
                              " has no such day: type a day from 1 to 28."};
}

// A time ReadClockTime reads ("9:30am", "13:30", "noon"); the hour it stores is 0..23.
FormRefusal RefuseTime(const std::string& text) {
    if (ReadClockTime(text)) return {};
    return {FormBox::Year, "The Time box holds " + Quoted(text) +
                               ", which is no time of day: type a time such as 9:30am or 2:15pm."};
}

}  // namespace

int FormNumber(const std::string& text) { return platform::LeadingNumber(CutCharacters(text, FormTextRead)); }

std::string CutCharacters(std::string text, std::size_t maxChars, std::size_t maxBytes) {
    std::size_t chars = 0, at = 0, end = 0;
    while (at < text.size() && chars < maxChars) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        if (next > maxBytes) break;
        end = at = next;
        ++chars;
    }
    text.resize(end);
    return text;
}

KindLayout LayoutOfKind(double type) {
    using V = FormValue;
    if (IsAppointmentType(type)) return {V::Month, V::DayOfMonth, V::Time, false, false, FormBox::Month};
    if (Is(type, Weekly)) return {V::None, V::None, V::Weekday, true, true, FormBox::Year};
    if (Is(type, NthDayOfMonth)) return {V::Month, V::WeekOfMonth, V::Weekday, true, true, FormBox::Month};
    if (Is(type, Monthly)) return {V::None, V::DayOfMonth, V::None, false, false, FormBox::Day};
    if (Is(type, BiMonthly)) return {V::None, V::None, V::None, false, false, FormBox::Name};
    if (Is(type, EveryOtherWeek)) return {V::Month, V::DayOfMonth, V::None, false, false, FormBox::Month};
    return {V::Month, V::DayOfMonth, V::StartYear, true, false, FormBox::Month};
}

EventForm::EventForm() { Show(EventRecord{}, NotesBuffer{}); }

std::string& EventForm::valueText(FormValue value) { return values_[static_cast<int>(value)]; }

void EventForm::Show(const EventRecord& record, const NotesBuffer& notes) {
    shown_ = record;
    valueText(FormValue::None).clear();
    valueText(FormValue::Month) = Whole(record.MONTH);
    valueText(FormValue::DayOfMonth) = Whole(record.DAY);
    valueText(FormValue::WeekOfMonth) = Whole(NthOrdinal(record));
    valueText(FormValue::StartYear) = Whole(record.STARTYR);
    valueText(FormValue::Time) = TimeText(AsInt(AppointmentHour(record)), AsInt(AppointmentMinute(record)));
    valueText(FormValue::Weekday) = WeekdayName(AsInt(record.DAY));
    texts_ = FormTexts{record.NAME, record.EVENT, record.ADDRESS1, record.ADDRESS2, record.ADDRESS3,
                       record.PHONE, notes, {}, {}, {}};
    layout_ = LayoutOfKind(record.TYPE);
    layOut();
    shownTexts_ = texts_;
    shownType_ = record.TYPE;
}

void EventForm::Saved(const EventRecord& record, const NotesBuffer& notes) {
    // The boxes stay as typed (the form is not shown anew); they are now what is stored.
    const FormTexts typed = texts_;
    Show(record, notes);
    keepTypedValuesOf(typed);
    texts_ = typed;
    shownTexts_ = typed;
}

void EventForm::layOut() {
    texts_.month = layout_.month == FormValue::None ? std::string() : valueText(layout_.month);
    texts_.day = layout_.day == FormValue::None ? std::string() : valueText(layout_.day);
    texts_.year = layout_.year == FormValue::None ? std::string() : valueText(layout_.year);
}

void EventForm::keepTypedValues() { keepTypedValuesOf(texts_); }

void EventForm::keepTypedValuesOf(const FormTexts& texts) {
    if (layout_.month != FormValue::None) valueText(layout_.month) = texts.month;
    if (layout_.day != FormValue::None) valueText(layout_.day) = texts.day;
    if (layout_.year != FormValue::None) valueText(layout_.year) = texts.year;
}

void EventForm::ChangeKind(double type) {
    keepTypedValues();
    shown_.TYPE = type;
    layout_ = LayoutOfKind(type);
    layOut();
}

bool EventForm::Changed() const { return texts_ != shownTexts_ || shown_.TYPE != shownType_; }

EventForm::Result EventForm::Made() const {
    Result out;
    EventRecord& event = out.record;
    ClearEvent(event);
    SetField(event.NAME, NameWidth, CutCharacters(texts_.name, FormTextRead, NameWidth));
    SetField(event.EVENT, EventWidth, CutCharacters(texts_.event, FormTextRead, EventWidth));
    SetField(event.ADDRESS1, AddressWidth, CutCharacters(texts_.address1, FormTextRead, AddressWidth));
    SetField(event.ADDRESS2, AddressWidth, CutCharacters(texts_.address2, FormTextRead, AddressWidth));
    SetField(event.ADDRESS3, AddressWidth, CutCharacters(texts_.address3, FormTextRead, AddressWidth));
    SetField(event.PHONE, PhoneWidth, CutCharacters(texts_.phone, FormPhoneRead, PhoneWidth));
    out.notes = CutCharacters(texts_.notes, std::string::npos, FormNotesLimit);
    const int month = FormNumber(texts_.month);
    const int day = FormNumber(texts_.day);
    event.MONTH = ColumnNumber(month);
    event.DAY = ColumnNumber(day);
    event.TYPE = SavedType(shown_.TYPE);

    // The kinds without a month (or a start year) clear it; the Year box completes each kind.
    const std::string yearText = CutCharacters(texts_.year, FormTextRead);
    auto weekday = [&yearText] {
        const int index = WeekdayIndex(platform::TrimmedText(yearText));
        return index >= 0 && index <= 6 ? index : 0;
    };
    FormRefusal& refusal = out.refusal;
    if (IsAppointmentType(event.TYPE)) {
        int hour = 0, minute = 0;
        std::string time = yearText;
        ParseTime(time, hour, minute);
        SetAppointmentTime(event, ColumnNumber(hour), ColumnNumber(minute));
        event.STARTYR = OccurrenceYear(AsInt(event.MONTH), AsInt(event.DAY));
        refusal = RefuseMonth(texts_.month, month);
        if (!refusal) refusal = RefuseDay(texts_.day, day, month);
        if (!refusal) refusal = RefuseDayInYear(texts_.day, day, month, AsInt(event.STARTYR));
        if (!refusal) refusal = RefuseTime(yearText);
    } else if (Is(event.TYPE, Weekly)) {
        event.MONTH = 0;
        event.DAY = weekday();
    } else if (Is(event.TYPE, NthDayOfMonth)) {
        event.DAY = weekday();
        const int week = FormNumber(texts_.day);
        SetNthOrdinal(event, week < 1 || week > LastWeekOrdinal ? 1 : week);
        refusal = RefuseMonth(texts_.month, month);
    } else if (Is(event.TYPE, EveryOtherWeek)) {
        event.STARTYR = CurrentYear();
        refusal = RefuseMonth(texts_.month, month);
        if (!refusal) refusal = RefuseDay(texts_.day, day, month);
    } else {
        event.STARTYR = ColumnNumber(FormNumber(yearText));
        if (Is(event.TYPE, Monthly) || Is(event.TYPE, BiMonthly)) event.MONTH = 0;
        if (Is(event.TYPE, Annual)) {
            refusal = RefuseMonth(texts_.month, month);
            if (!refusal) refusal = RefuseDay(texts_.day, day, month);
        } else if (Is(event.TYPE, Monthly)) {
            refusal = RefuseDay(texts_.day, day, 0);
        }
    }
    TrimEventTexts(event);
    if (!Changed()) refusal = {};
    return out;
}

}  // namespace knot
