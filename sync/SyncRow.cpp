// An events row as the sync compares it: its columns and notes, in fields that change apart.
#include "sync/SyncRow.h"

#include "core/Occurrences.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"

#include <cstdio>

namespace knot::sync {
namespace {

// Pads with zeros to sixteen digits, so every value gives text of the same width: 31 becomes
// "000000000000001f". The seventeenth char of the buffer holds the closing NUL.
std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Number(double value) { return std::to_string(FieldNumber(value)); }

}  // namespace

// Works on a copy, so the caller's record keeps its untrimmed texts. Notes equal to NoMemo become
// empty, so such a row and one without notes compare as equal.
SyncRow MakeSyncRow(const EventRecord& record, const NotesBuffer& notes) {
    SyncRow row{record, notes};
    TrimEventTexts(row.record);
    if (row.notes == NoMemo) row.notes.clear();
    return row;
}

std::string FieldValue(const SyncRow& row, Field field) {
    const EventRecord& r = row.record;
    switch (field) {
    case Field::Name: return r.NAME;
    case Field::Event: return r.EVENT;
    case Field::Address1: return r.ADDRESS1;
    case Field::Address2: return r.ADDRESS2;
    case Field::Address3: return r.ADDRESS3;
    case Field::Phone: return r.PHONE;
    case Field::Notes: return row.notes;
    case Field::Dates: {
        // NAME and EVENT are blanked in a copy before EventIdentity builds the key; otherwise a
        // changed title would count as a changed date too.
        EventRecord dates = r;
        dates.NAME[0] = dates.EVENT[0] = '\0';
        std::string key = EventIdentity(dates);
        // The start year counts where it is more than the roll-over's anchor or a part of the date.
        const int type = FieldNumber(r.TYPE);
        // For the other types, rows that differ just in STARTYR get different keys, ending for
        // example in "|y1990" and "|y1991".
        if (type != Appointment && type != MarkedAppointment && type != EveryOtherWeek) key += "|y" + Number(r.STARTYR);
        return key;
    }
    }
    return {};
}

std::string FieldLabel(Field field) {
    switch (field) {
    case Field::Name: return "NAME";
    case Field::Event: return "EVENT";
    case Field::Address1: return "ADDRESS1";
    case Field::Address2: return "ADDRESS2";
    case Field::Address3: return "ADDRESS3";
    case Field::Phone: return "PHONE";
    case Field::Notes: return "the notes";
    case Field::Dates: return "the date";
    }
    return {};
}

std::string FieldShown(const SyncRow& row, Field field) {
    if (field != Field::Dates) return "'" + OneLine(FieldValue(row, field)) + "'";
    const EventRecord& r = row.record;
    return EventTypeText(FieldNumber(r.TYPE) == MarkedAppointment ? double{Appointment} : r.TYPE) + " day " +
           Number(r.DAY) + " month " + Number(r.MONTH) + " " + Number(r.MINUTES) + ":" + Number(r.HOURS) + " year " +
           Number(r.STARTYR);
}

void CopyField(SyncRow& to, const SyncRow& from, Field field) {
    EventRecord& t = to.record;
    const EventRecord& f = from.record;
    switch (field) {
    case Field::Name: SetField(t.NAME, NameWidth, f.NAME); break;
    case Field::Event: SetField(t.EVENT, EventWidth, f.EVENT); break;
    case Field::Address1: SetField(t.ADDRESS1, AddressWidth, f.ADDRESS1); break;
    case Field::Address2: SetField(t.ADDRESS2, AddressWidth, f.ADDRESS2); break;
    case Field::Address3: SetField(t.ADDRESS3, AddressWidth, f.ADDRESS3); break;
    case Field::Phone: SetField(t.PHONE, PhoneWidth, f.PHONE); break;
    case Field::Notes: to.notes = from.notes; break;
    // The date columns move as one set: a TYPE from one side with a DAY or MONTH from the other
    // could make an event neither side holds.
    case Field::Dates:
        t.TYPE = f.TYPE;
        t.DAY = f.DAY;
        t.MONTH = f.MONTH;
        t.MINUTES = f.MINUTES;
        t.HOURS = f.HOURS;
        t.STARTYR = f.STARTYR;
        break;
    }
}

std::string Fingerprint(const SyncRow& row) {
    std::string all;
    for (Field field : AllFields) {
        all += FieldValue(row, field);
        // Closing each value with a separator keeps neighbours from running together: NAME "ab"
        // with EVENT "c" would otherwise hash like NAME "a" with EVENT "bc". The order of
        // AllFields is part of the hash.
        all += '\x1f';
    }
    return Hex(StableHash(all));
}

// Uses the record as it stands, without the "|y" start year that FieldValue adds for some types.
std::string SameEventKey(const SyncRow& row) { return EventIdentity(row.record); }

int OtherFieldsApart(const SyncRow& a, const SyncRow& b) {
    int apart = 0;
    // Name, Event and Dates are left out because SameEventKey covers them, so the result runs from
    // 0 to 5. Rows that differ in phone and notes alone give 2.
    for (Field field : {Field::Address1, Field::Address2, Field::Address3, Field::Phone, Field::Notes}) {
        if (FieldValue(a, field) != FieldValue(b, field)) ++apart;
    }
    return apart;
}

std::string TitleOf(const SyncRow& row) { return SummaryText(row.record.NAME, row.record.EVENT); }

}  // namespace knot::sync
