// The events tables written as one iCalendar (RFC 5545) calendar, through libical.
#include "exchange/CalendarExport.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"
#include "exchange/IcalLibrary.h"
#include "exchange/LocalZone.h"

#include <cstdio>
#include <map>

namespace knot {
namespace {

std::string HexOf(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

void AddText(icalcomponent* event, icalproperty* property) { icalcomponent_add_property(event, property); }

void AddX(icalcomponent* event, const char* name, std::string_view value) {
    icalproperty* property = icalproperty_new_x(std::string(value).c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(event, property);
}

// The time zone appointments are written in.
struct Zone {
    icaltimezone* zone = nullptr;  // null: floating time
    bool universal = false;
    std::string tzid;
};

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
icalcomponent* ZoneComponent(const Zone& zone) {
    icalcomponent* vtimezone = icalcomponent_new_clone(icaltimezone_get_component(zone.zone));
    icaltimetype from = icaltime_null_time();
    from.year = CurrentYear() - 1;
    from.month = 1;
    from.day = 1;
    from.zone = icaltimezone_get_utc_timezone();
    icaltimezone_truncate_vtimezone(vtimezone, from, icaltime_null_time(), 0);
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    if (tzid) icalproperty_set_tzid(tzid, zone.tzid.c_str());
    return vtimezone;
}

icalproperty* StartProperty(const CalendarRule& rule, const Zone& zone) {
    icaltimetype start = IcalDate(rule.year, rule.month, rule.day);
    if (!rule.timed) return icalproperty_new_dtstart(start);
    start.is_date = 0;
    start.hour = rule.hour;
    start.minute = rule.minute;
    if (zone.universal) {
        start.zone = icaltimezone_get_utc_timezone();
        return icalproperty_new_dtstart(start);
    }
    icalproperty* property = icalproperty_new_dtstart(start);
    if (zone.zone) icalproperty_add_parameter(property, icalparameter_new_tzid(zone.tzid.c_str()));
    return property;
}

class Exporter {
public:
    Exporter(std::string_view zoneName, ExportOutcome& outcome) : zone_(ZoneNamed(zoneName)), outcome_(outcome) {}
    ~Exporter() {
        for (icalcomponent* event : events_) icalcomponent_free(event);
        icalcomponent_free(calendar_);
    }
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    void AddRow(const EventRecord& record, const NotesBuffer& notes, bool holiday, int row);
    std::string Text();

private:
    Zone zone_;
    ExportOutcome& outcome_;
    icalcomponent* calendar_ = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                   icalproperty_new_prodid("-//knot//knot reminder//EN"),
                                                   icalproperty_new_calscale("GREGORIAN"), nullptr);
    std::vector<icalcomponent*> events_;
    std::map<std::string, int> identities_;
    bool timed_ = false;
};

void Exporter::AddRow(const EventRecord& record, const NotesBuffer& notes, bool holiday, int row) {
    const std::string summary = SummaryText(record.NAME, record.EVENT);
    std::string why;
    const std::optional<CalendarRule> rule = CalendarRuleOf(record, why);
    if (!rule) {
        outcome_.skipped.push_back(std::string(holiday ? "holiday row " : "row ") + std::to_string(row) + " ('" +
                                   summary + "') is not exported: " + why);
        return;
    }
    std::string uid = HexOf(StableHash(EventIdentity(record)));
    const int seen = ++identities_[uid];
    if (seen > 1) uid += "-" + std::to_string(seen);
    uid += holiday ? "@holiday.knot" : "@knot";

    icalcomponent* event = icalcomponent_new_vevent();
    AddText(event, icalproperty_new_uid(uid.c_str()));
    AddText(event, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    AddText(event, StartProperty(*rule, zone_));
    if (!rule->rrule.empty()) {
        AddText(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule->rrule.c_str())));
    }
    timed_ = timed_ || rule->timed;
    AddText(event, icalproperty_new_summary(summary.c_str()));

    const std::string details = DetailsText(record);
    std::string description = NotesToCalendar(notes);
    if (!details.empty()) description += (description.empty() ? "" : "\n\n") + details;
    if (!description.empty()) AddText(event, icalproperty_new_description(description.c_str()));
    std::string location;
    for (const char* line : {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3}) {
        if (*line == '\0') continue;
        location += (location.empty() ? "" : ", ") + std::string(line);
    }
    if (!location.empty()) AddText(event, icalproperty_new_location(location.c_str()));
    const int type = FieldNumber(record.TYPE);
    const std::string category =
        holiday ? std::string(HolidayTypeText) : EventTypeText(type == MarkedAppointment ? double{Appointment} : record.TYPE);
    AddText(event, icalproperty_new_categories(category.c_str()));
    if (rule->timed) AddText(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
    else AddText(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

    // The columns a calendar has no place for, so that knot reads the event back as it was.
    // Without a name the summary is the event itself; with one, both go apart.
    if (record.NAME[0] != '\0') {
        AddX(event, "X-KNOT-NAME", record.NAME);
        AddX(event, "X-KNOT-EVENT", record.EVENT);
    }
    const char* addressNames[] = {"X-KNOT-ADDRESS1", "X-KNOT-ADDRESS2", "X-KNOT-ADDRESS3"};
    const char* addresses[] = {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3};
    for (int i = 0; i < 3; ++i) {
        if (*addresses[i] != '\0') AddX(event, addressNames[i], addresses[i]);
    }
    if (record.PHONE[0] != '\0') AddX(event, "X-KNOT-PHONE", record.PHONE);
    // The start year where the calendar's first date does not give it back.
    const int startYear = FieldNumber(record.STARTYR);
    const bool startFromDate = type == Annual || type == Monthly || type == BiMonthly;
    const bool startIsZero = type == Weekly || type == NthDayOfMonth;
    if ((startFromDate && startYear != rule->year) || (startIsZero && startYear != 0)) {
        AddX(event, "X-KNOT-STARTYR", std::to_string(startYear));
    }
    events_.push_back(event);
    ++outcome_.written;
}

std::string Exporter::Text() {
    // The time zone goes before the events that refer to it.
    if (timed_ && zone_.zone && !zone_.universal) icalcomponent_add_component(calendar_, ZoneComponent(zone_));
    for (icalcomponent* event : events_) icalcomponent_add_component(calendar_, event);
    events_.clear();
    char* text = icalcomponent_as_ical_string_r(calendar_);
    std::string calendar = text ? text : "";
    icalmemory_free_buffer(text);
    return calendar;
}

}  // namespace

ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName) {
    PrepareIcalLibrary();
    ExportOutcome outcome;
    Exporter exporter(zoneName, outcome);
    NotesBuffer notes;
    const int count = rows.EventCount();
    for (int n = 1; n <= count; ++n) {
        EventRecord record;
        if (rows.ReadEvent(n, record, &notes)) exporter.AddRow(record, notes, false, n);
    }
    if (holidays) {
        const int holidayCount = rows.HolidayCount();
        for (int n = 1; n <= holidayCount; ++n) {
            EventRecord record;
            if (rows.ReadHoliday(n, record, &notes)) exporter.AddRow(record, notes, true, n);
        }
    }
    outcome.calendar = exporter.Text();
    return outcome;
}

}  // namespace knot
