// The event editor's form without its widgets: the box texts of a record, the layout of each kind, and the record (or the refused box) the texts make.
#pragma once

#include "core/EventRecord.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace knot {

// What the Month, Day and Year boxes hold for a kind.
enum class FormValue { None, Month, DayOfMonth, WeekOfMonth, StartYear, Time, Weekday };

// The boxes of the form that a layout gives the focus, or that a refusal names.
enum class FormBox { None, Month, Day, Year, Name };

// The form of one kind: what each date box holds (its label follows from it), the Age button
// ("&Day?" and picking a weekday when weekdayPicking), and the box that takes the focus.
struct KindLayout {
    FormValue month = FormValue::None;
    FormValue day = FormValue::None;
    FormValue year = FormValue::None;
    bool ageEnabled = false;
    bool weekdayPicking = false;
    FormBox focus = FormBox::Month;
    friend bool operator==(const KindLayout&, const KindLayout&) = default;
};

// The layout of a TYPE: 3 and 6 are appointments, any value outside 0..7 is laid out as Annual.
KindLayout LayoutOfKind(double type);

// The texts of the form's ten boxes; notes with their line ends as CR LF.
struct FormTexts {
    std::string name, event, address1, address2, address3, phone, notes;
    std::string month, day, year;
    friend bool operator==(const FormTexts&, const FormTexts&) = default;
};

// How many characters a save takes from a box, and how many bytes of notes the Notes box holds.
inline constexpr std::size_t FormTextRead = 78;
inline constexpr std::size_t FormPhoneRead = 39;
inline constexpr std::size_t FormNotesLimit = 29998;

// The first maxChars characters of a UTF-8 text and no more than maxBytes bytes, cut between
// characters.
std::string CutCharacters(std::string text, std::size_t maxChars, std::size_t maxBytes = std::string::npos);

// The whole number a date box's text starts with, as a save reads it from its first
// FormTextRead characters; 0 when it starts with none.
int FormNumber(const std::string& text);

// A box whose text no event can hold, with the message that tells the user so; box None when
// the form is fine.
struct FormRefusal {
    FormBox box = FormBox::None;
    std::string message;
    explicit operator bool() const { return box != FormBox::None; }
};

// The form of one event as the editor shows it.
//
// Show lays out a record; the dialog hands the boxes' texts back with SetTexts whenever it acts
// on them. ChangeKind lays out another kind: a date box keeps what it holds (as typed, or as an
// earlier kind showed it) when the new kind's box holds the same value, and shows the stored
// event's value otherwise. Made gives the record the texts make by the save's rules, and refuses
// an impossible date (month 13, day 40, 31 April; 29 February is allowed) or time ("930") of a
// form that changed; an unchanged form is written back as it was shown.
class EventForm {
public:
    EventForm();

    void Show(const EventRecord& record, const NotesBuffer& notes);
    // After a save: the written event is what the form now shows, its boxes as they were typed.
    void Saved(const EventRecord& record, const NotesBuffer& notes);

    // The event as last shown or saved, with TYPE as the kind last chosen.
    const EventRecord& Shown() const { return shown_; }
    double Type() const { return shown_.TYPE; }
    const KindLayout& Layout() const { return layout_; }
    const FormTexts& Texts() const { return texts_; }
    void SetTexts(const FormTexts& texts) { texts_ = texts; }

    // The kind chosen by the user (3 or 6 for an appointment, as the caller decided).
    void ChangeKind(double type);

    // The boxes or the kind differ from what Show or Saved laid out.
    bool Changed() const;

    struct Result {
        EventRecord record;
        NotesBuffer notes;
        FormRefusal refusal;
    };
    // The record of the form: TYPE by the kind, texts cut to their boxes and columns and
    // trimmed, the numbers from the start of the date boxes' texts (0 when none).
    Result Made() const;

private:
    std::string& valueText(FormValue value);
    void layOut();
    void keepTypedValues();
    void keepTypedValuesOf(const FormTexts& texts);

    EventRecord shown_{};
    KindLayout layout_{};
    FormTexts texts_;
    FormTexts shownTexts_;
    double shownType_ = 0;
    // The text of each value as it was last shown or typed in a box that held it.
    std::string values_[7];
};

}  // namespace knot
