// The events tables written as one iCalendar (RFC 5545) calendar, through libical.
#include "exchange/CalendarExport.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"
#include "exchange/IcalLibrary.h"
#include "exchange/KnotProperties.h"
#include "exchange/LocalZone.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

namespace knot {
namespace {

// Pads with zeros to a fixed 16 digits, so 255 gives "00000000000000ff"; the buffer's 17th
// character is the closing zero.
std::string HexOf(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The value is copied into a std::string because libical needs zero-terminated text, which a
// string_view does not promise. Once added, the property belongs to the event and is freed with
// it.
void AddX(icalcomponent* event, const char* name, std::string_view value) {
    icalproperty* property = icalproperty_new_x(std::string(value).c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(event, property);
}

// The time zone appointments are written in.
struct Zone {
    // Also set for UTC, so code that means a named zone has to test universal as well.
    icaltimezone* zone = nullptr;  // null: floating time
    bool universal = false;
    std::string tzid;
};

// Gives one of three results: UTC, a named zone, or floating time. A name libical does not know
// ends as floating time without an error, and tzid is filled only when the lookup succeeds.
Zone ZoneNamed(std::string_view name) {
    Zone zone;
    if (IsUniversalZone(name)) {
        zone.universal = true;
        zone.zone = icaltimezone_get_utc_timezone();
    } else if (!name.empty()) {
        zone.zone = icaltimezone_get_builtin_timezone(std::string(name).c_str());
        if (zone.zone) zone.tzid = std::string(name);
    }
    return zone;
}

// The zone's VTIMEZONE under the zone's own name, with the rules from the start of last year on.
IcalComponentPtr ZoneComponent(const Zone& zone) {
    // Works on a clone because the built-in zone's component belongs to libical and is shared;
    // cutting and renaming it in place would change it for later users. The zone must not be null,
    // which AddRow checks first.
    IcalComponentPtr vtimezone(icalcomponent_new_clone(icaltimezone_get_component(zone.zone)));
    icaltimetype from = icaltime_null_time();
    from.year = CurrentYear() - 1;
    from.month = 1;
    from.day = 1;
    from.zone = icaltimezone_get_utc_timezone();
    // The null end time leaves the later rules uncut. In 2025, for example, the changes of time
    // are kept from 1 January 2024 on.
    icaltimezone_truncate_vtimezone(vtimezone.get(), from, icaltime_null_time(), 0);
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone.get(), ICAL_TZID_PROPERTY);
    // The TZID here has to equal the one StartProperty puts on DTSTART, or a reader could not
    // match the event to its zone.
    if (tzid) icalproperty_set_tzid(tzid, zone.tzid.c_str());
    return vtimezone;
}

icalproperty* StartProperty(const CalendarRule& rule, const Zone& zone) {
    icaltimetype start = IcalDate(rule.year, rule.month, rule.day);
    if (!rule.timed) return icalproperty_new_dtstart(start);
    // Turns the date into a date with time; left as a date, DTSTART would lose its hour and
    // minute.
    start.is_date = 0;
    start.hour = rule.hour;
    start.minute = rule.minute;
    if (zone.universal) {
        start.zone = icaltimezone_get_utc_timezone();
        return icalproperty_new_dtstart(start);
    }
    icalproperty* property = icalproperty_new_dtstart(start);
    // A named zone travels only in this parameter, the time itself staying local. Without a zone
    // nothing is added, and the time is read as floating.
    if (zone.zone) icalproperty_add_parameter(property, icalparameter_new_tzid(zone.tzid.c_str()));
    return property;
}

// Writes one calendar: Begin, then AddRow for each row, then End. It keeps references to the
// stream and the outcome, so both must outlive it, and its UID counts and zone flag hold for that
// one calendar only.
class Exporter {
public:
    Exporter(std::string_view zoneName, std::ostream& out, ExportOutcome& outcome)
        : zone_(ZoneNamed(zoneName)), out_(out), outcome_(outcome) {}

    // Writes the calendar's opening lines; each row then follows as it is added.
    void Begin() { out_ << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//knot//knot reminder//EN\r\nCALSCALE:GREGORIAN\r\n"; }
    // uid, when not empty, is the event's UID in place of the one made from its identity.
    void AddRow(const EventRecord& record, const NotesBuffer& notes, bool holiday, int row, const std::string& uid = {});
    void End() { out_ << "END:VCALENDAR\r\n"; }

private:
    std::string Uid(const EventRecord& record, bool holiday);
    void Write(icalcomponent* component);

    Zone zone_;
    std::ostream& out_;
    ExportOutcome& outcome_;
    // How often each identity hash has been given a UID. Event and holiday rows share the counts,
    // and rows that bring their own UID are not counted.
    std::map<std::uint64_t, int> identities_;
    bool zoneWritten_ = false;
};

// The columns a calendar has no place for, so that knot reads the event back as it was.
void AddKnotColumns(icalcomponent* event, const EventRecord& record, const CalendarRule& rule) {
    // Without a name the summary is the event itself; with one, both go apart.
    if (record.NAME[0] != '\0') {
        // Both go together, even when EVENT is empty: the import uses them only when it finds both
        // and they still make up the summary.
        AddX(event, knotprop::Name, record.NAME);
        AddX(event, knotprop::Event, record.EVENT);
    }
    const char* addresses[] = {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3};
    for (int i = 0; i < 3; ++i) {
        // Each line keeps its own index, so an empty second line stays empty on reading back
        // instead of the third moving up.
        if (*addresses[i] != '\0') AddX(event, knotprop::Addresses[i], addresses[i]);
    }
    if (record.PHONE[0] != '\0') AddX(event, knotprop::Phone, record.PHONE);
    // The start year where the calendar's first date does not give it back.
    const int type = FieldNumber(record.TYPE);
    const int startYear = FieldNumber(record.STARTYR);
    const bool startFromDate = type == Annual || type == Monthly || type == BiMonthly;
    const bool startIsZero = type == Weekly || type == NthDayOfMonth;
    // The import takes the start year from DTSTART for the first group and 0 for the second, so
    // only a differing year is written. An annual event with STARTYR 0 and a first date in 2025
    // gets a 0 here, which keeps 2025 from being taken as its start.
    if ((startFromDate && startYear != rule.year) || (startIsZero && startYear != 0)) {
        AddX(event, knotprop::StartYear, std::to_string(startYear));
    }
}

// SUMMARY, DESCRIPTION (the notes, then the details), LOCATION (the address lines) and
// CATEGORIES (the kind's text).
void AddTexts(icalcomponent* event, const EventRecord& record, const NotesBuffer& notes, bool holiday) {
    icalcomponent_add_property(event, icalproperty_new_summary(SummaryText(record.NAME, record.EVENT).c_str()));
    const std::string details = DetailsText(record);
    std::string description = NotesToCalendar(notes);
    // The details must stay last, after exactly one blank line: the import removes them by
    // matching the end of the description, then drops that separator.
    if (!details.empty()) description += (description.empty() ? "" : "\n\n") + details;
    if (!description.empty()) icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
    std::string location;
    for (const char* line : {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3}) {
        if (*line == '\0') continue;
        location += (location.empty() ? "" : ", ") + std::string(line);
    }
    if (!location.empty()) icalcomponent_add_property(event, icalproperty_new_location(location.c_str()));
    const int type = FieldNumber(record.TYPE);
    // A marked appointment takes the plain appointment's text, so its category does not show the
    // mark.
    const std::string category =
        holiday ? std::string(HolidayTypeText) : EventTypeText(type == MarkedAppointment ? double{Appointment} : record.TYPE);
    icalcomponent_add_property(event, icalproperty_new_categories(category.c_str()));
}

// The same for the same event in every export; a second row of the same identity gets "-2", ...
std::string Exporter::Uid(const EventRecord& record, bool holiday) {
    const std::uint64_t hash = StableHash(EventIdentity(record));
    std::string uid = HexOf(hash);
    // A new hash starts at 0, so its first row counts 1 and gets no suffix, the second "-2", the
    // third "-3". The suffix therefore follows row order: when the first of two equal rows is
    // deleted, the other loses its "-2".
    const int seen = ++identities_[hash];
    if (seen > 1) uid += "-" + std::to_string(seen);
    return uid + (holiday ? "@holiday.knot" : "@knot");
}

void Exporter::Write(icalcomponent* component) {
    // The _r form returns text the caller must free, which IcalTextPtr does.
    if (const IcalTextPtr text{icalcomponent_as_ical_string_r(component)}) out_ << text.get();
}

void Exporter::AddRow(const EventRecord& record, const NotesBuffer& notes, bool holiday, int row, const std::string& uid) {
    std::string why;
    // Comes before anything is built or counted, so a row without a rule writes nothing and uses
    // up no UID number.
    const std::optional<CalendarRule> rule = CalendarRuleOf(record, why);
    if (!rule) {
        outcome_.skipped.push_back(std::string(holiday ? "holiday row " : "row ") + std::to_string(row) + " ('" +
                                   SummaryText(record.NAME, record.EVENT) + "') is not exported: " + why);
        return;
    }
    const IcalComponentPtr event(icalcomponent_new_vevent());
    icalcomponent_add_property(event.get(), icalproperty_new_uid((uid.empty() ? Uid(record, holiday) : uid).c_str()));
    // The time of the export, so two exports of unchanged rows still differ in this line.
    icalcomponent_add_property(event.get(),
                               icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(event.get(), StartProperty(*rule, zone_));
    if (!rule->rrule.empty()) {
        icalcomponent_add_property(event.get(), icalproperty_new_rrule(icalrecurrencetype_from_string(rule->rrule.c_str())));
    }
    AddTexts(event.get(), record, notes, holiday);
    // Timed events count as busy time in other calendars; all-day ones leave the day free.
    icalcomponent_add_property(event.get(), icalproperty_new_transp(rule->timed ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT));
    AddKnotColumns(event.get(), record, *rule);
    // The time zone goes before the first event that refers to it.
    if (rule->timed && zone_.zone && !zone_.universal && !zoneWritten_) {
        Write(ZoneComponent(zone_).get());
        zoneWritten_ = true;
    }
    Write(event.get());
    ++outcome_.written;
}

}  // namespace

ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName, std::ostream& out,
                             const EventUids& uids) {
    // Has to run before the Exporter is made, as its constructor already looks up the zone in
    // libical.
    PrepareIcalLibrary();
    ExportOutcome outcome;
    Exporter exporter(zoneName, out, outcome);
    exporter.Begin();
    NotesBuffer notes;
    const int count = rows.EventCount();
    for (int n = 1; n <= count; ++n) {
        EventRecord record;
        // Rows are numbered from 1. One that cannot be read is passed over without a line in
        // skipped. The test of uids matters because calling an empty std::function throws.
        if (rows.ReadEvent(n, record, &notes)) exporter.AddRow(record, notes, false, n, uids ? uids(n, record, notes) : "");
    }
    if (holidays) {
        const int holidayCount = rows.HolidayCount();
        for (int n = 1; n <= holidayCount; ++n) {
            EventRecord record;
            // Holiday rows are not offered to uids; their UIDs come from their identity.
            if (rows.ReadHoliday(n, record, &notes)) exporter.AddRow(record, notes, true, n);
        }
    }
    exporter.End();
    return outcome;
}

ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName, const EventUids& uids) {
    std::ostringstream text;
    ExportOutcome outcome = ExportCalendar(rows, holidays, zoneName, text, uids);
    // Filled in here because the streaming overload leaves calendar empty.
    outcome.calendar = text.str();
    return outcome;
}

std::string ExportEventItem(const EventRecord& record, const NotesBuffer& notes, const std::string& uid,
                            std::string_view zoneName, std::string& why) {
    PrepareIcalLibrary();
    std::ostringstream text;
    ExportOutcome outcome;
    // A new Exporter for each item starts with no zone written, so every timed item in a named
    // zone carries its own VTIMEZONE.
    Exporter exporter(zoneName, text, outcome);
    exporter.Begin();
    exporter.AddRow(record, notes, false, 1, uid);
    exporter.End();
    // The text cannot be tested for emptiness, since the opening and closing lines are in it even
    // when the row was refused; the count tells. The reason names the row as "row 1", the number
    // passed above.
    if (outcome.written == 0) {
        why = outcome.skipped.empty() ? "it cannot be written" : outcome.skipped.front();
        return {};
    }
    return text.str();
}

}  // namespace knot
