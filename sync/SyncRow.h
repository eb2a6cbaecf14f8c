// An events row as the sync compares it: its columns and notes, in fields that change apart.
#pragma once

#include "core/EventRecord.h"

#include <string>

namespace knot::sync {

// A row with its notes; texts trimmed.
struct SyncRow {
    EventRecord record{};
    NotesBuffer notes;
};

// The parts of a row a merge takes from one side or the other. Dates holds the kind and every
// date column together (TYPE, DAY, MONTH, MINUTES, HOURS, STARTYR).
enum class Field { Name, Event, Address1, Address2, Address3, Phone, Notes, Dates };
inline constexpr Field AllFields[] = {Field::Name,     Field::Event, Field::Address1, Field::Address2,
                                      Field::Address3, Field::Phone, Field::Notes,    Field::Dates};

// A row made from a record and its notes, texts trimmed and NOTES kept.
SyncRow MakeSyncRow(const EventRecord& record, const NotesBuffer& notes);

// The value of a field as compared. Dates are compared as the list sees them: a marked
// appointment is an appointment, an every-other-week row by its cycle rather than its anchor
// (which the yearly roll-over moves), an hour of 24 as 12; so knot's own rewrites are no edits.
std::string FieldValue(const SyncRow& row, Field field);
// The field's name in a line ("NAME", "the notes", "the date").
std::string FieldLabel(Field field);
// The field's value in a line: the text, or the dates in words of the columns.
std::string FieldShown(const SyncRow& row, Field field);
// Sets the field of to from from (the date columns all together; notes and NOTES together).
void CopyField(SyncRow& to, const SyncRow& from, Field field);

// The hash of every field's value: equal for rows that are the same event in every column.
std::string Fingerprint(const SyncRow& row);
// Type, dates, NAME and EVENT: what makes two rows the same event.
std::string SameEventKey(const SyncRow& row);
// How many of the other fields (addresses, phone, notes) differ.
int OtherFieldsApart(const SyncRow& a, const SyncRow& b);
// The title of a row in lines: "NAME's EVENT", ...
std::string TitleOf(const SyncRow& row);

}  // namespace knot::sync
