// How each kind of event recurs in calendar terms: its first date, its time and its RRULE.
#include "exchange/CalendarRules.h"

#include "core/Dates.h"
#include "core/Occurrences.h"

#include <chrono>

namespace knot {
namespace {

namespace chr = std::chrono;

// Indexed by the weekday number, 0 for Sunday to 6 for Saturday. chrono::weekday counts the same
// way, so one DAY value picks both the code and the date.
constexpr const char* WeekdayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Tells 30 February or 31 April from a real date. Callers check the ranges first, as a negative
// number cast to unsigned, or one above 255, leaves chrono's month or day unspecified.
bool RealDate(int year, int month, int day) {
    return chr::year_month_day{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                               chr::day{static_cast<unsigned>(day)}}
        .ok();
}

// The date must already be a real one; timed keeps its default of false, so hour and minute mean
// nothing here.
CalendarRule AllDay(chr::year_month_day date, std::string rrule) {
    CalendarRule rule;
    rule.year = static_cast<int>(date.year());
    rule.month = static_cast<int>(static_cast<unsigned>(date.month()));
    rule.day = static_cast<int>(static_cast<unsigned>(date.day()));
    rule.rrule = std::move(rrule);
    return rule;
}

// Filled by position, so the values must follow the order of CalendarRule's fields.
CalendarRule AllDay(int year, int month, int day, std::string rrule) {
    return CalendarRule{year, month, day, false, 0, 0, std::move(rrule)};
}

// The year a series of a kind with a start year begins: STARTYR when it is an earlier year,
// else the current year (a later start year does not keep the list from showing it now).
int SeriesYear(const EventRecord& record) {
    const int start = FieldNumber(record.STARTYR);
    const int current = CurrentYear();
    // With 2025 as the current year, 1980 gives 1980, while 0, 2025 and 2030 give 2025.
    return start >= 1 && start < current ? start : current;
}

// The anchor of an every-other-week row as the list builder uses it today: moved into the
// current year along its cycle when its year is another one.
std::optional<chr::sys_days> FortnightAnchor(const EventRecord& record) {
    int month = FieldNumber(record.MONTH);
    int day = FieldNumber(record.DAY);
    // Without a usable date there is no cycle: FortnightRule then gives a reason, RowListsOn says
    // false and EventIdentity writes "-".
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const int current = CurrentYear();
    if (FieldNumber(record.STARTYR) != current) MoveFortnightAnchor(month, day, FieldNumber(record.STARTYR), current);
    // A day past the month's end counts on into the next month.
    const DateInfo anchor = MakeDateInfo(month, day, current);
    return chr::sys_days{chr::year{anchor.year} / chr::month{static_cast<unsigned>(anchor.month)} /
                         chr::day{static_cast<unsigned>(anchor.day)}};
}

std::optional<CalendarRule> AnnualRule(const EventRecord& record, std::string& why) {
    const int month = FieldNumber(record.MONTH);
    const int day = FieldNumber(record.DAY);
    // The year 2000 is a leap year, so 29 February passes here while 30 February and 31 April are
    // refused.
    if (month < 1 || month > 12 || day < 1 || day > 31 || !RealDate(2000, month, day)) {
        why = "it has no date";
        return std::nullopt;
    }
    int year = SeriesYear(record);
    // The series has to start on a date that exists, so the year moves on to a leap year: 2025
    // becomes 2028, and 1898 passes over 1900 to reach 1904.
    if (month == 2 && day == 29) {
        while (!RealDate(year, 2, 29)) ++year;
        return AllDay(year, 2, 29, "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29");
    }
    // Needs no BY parts, since a yearly rule takes its month and day from the start date.
    return AllDay(year, month, day, "FREQ=YEARLY");
}

std::optional<CalendarRule> MonthlyRule(const EventRecord& record, std::string& why) {
    const int day = FieldNumber(record.DAY);
    if (day < 1 || day > 31) {
        why = "its day of the month is " + std::to_string(day);
        return std::nullopt;
    }
    // January has 31 days, so each DAY that passed the check gives a real start date.
    return AllDay(SeriesYear(record), 1, day, "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(day));
}

std::optional<CalendarRule> WeeklyRule(const EventRecord& record, std::string& why) {
    // For this kind DAY holds a weekday, not a day of the month, and 0 is a valid value.
    const int weekday = FieldNumber(record.DAY);
    if (weekday < 0 || weekday > 6) {
        why = "its weekday is " + std::to_string(weekday);
        return std::nullopt;
    }
    // The first such weekday falls on 1 to 7 January; for Monday (1) in 2025 it is 6 January.
    const chr::sys_days first{chr::year{CurrentYear()} / chr::January / chr::weekday{static_cast<unsigned>(weekday)}[1]};
    return AllDay(chr::year_month_day{first}, std::string("FREQ=WEEKLY;BYDAY=") + WeekdayCodes[weekday]);
}

std::optional<CalendarRule> FortnightRule(const EventRecord& record, std::string& why) {
    const std::optional<chr::sys_days> anchor = FortnightAnchor(record);
    if (!anchor) {
        why = "it has no date";
        return std::nullopt;
    }
    // The first date of the cycle in the current year: the list counts the cycle from the
    // anchor backwards as well as forwards.
    const chr::sys_days newYear{chr::year{CurrentYear()} / chr::January / 1};
    // The remainder of a negative count is negative in C++, so 14 is added and the remainder taken
    // again, giving 0 to 13. An anchor of 20 March 2025 is 78 days after New Year, 78 % 14 is 8,
    // and the series starts on 9 January.
    const chr::sys_days first = newYear + chr::days{((*anchor - newYear).count() % 14 + 14) % 14};
    // The rule names no weekday, so the start date alone fixes both the weekday and which of the
    // two weeks counts.
    return AllDay(chr::year_month_day{first}, "FREQ=WEEKLY;INTERVAL=2");
}

std::optional<CalendarRule> NthWeekdayRule(const EventRecord& record, std::string& why) {
    const int month = FieldNumber(record.MONTH);
    const int weekday = FieldNumber(record.DAY);
    const int n = FieldNumber(NthOrdinal(record));
    if (month < 1 || month > 12 || weekday < 0 || weekday > 6 || n < 1) {
        why = "it has no month, weekday or ordinal";
        return std::nullopt;
    }
    const chr::year year{CurrentYear()};
    const chr::month m{static_cast<unsigned>(month)};
    const chr::weekday w{static_cast<unsigned>(weekday)};
    // Ordinals from LastWeekOrdinal up all mean the month's last such weekday; EventIdentity caps
    // them to match.
    const bool last = n >= LastWeekOrdinal;
    const chr::sys_days date = last ? chr::sys_days{year / m / w[chr::last]}
                                    : chr::sys_days{year / m / w[static_cast<unsigned>(n)]};
    const std::string ordinal = last ? "-1" : std::to_string(n);
    // Month 5, weekday 0 and ordinal 2 in 2025 give 11 May with "FREQ=YEARLY;BYMONTH=5;BYDAY=2SU".
    return AllDay(chr::year_month_day{date},
                  "FREQ=YEARLY;BYMONTH=" + std::to_string(month) + ";BYDAY=" + ordinal + WeekdayCodes[weekday]);
}

// An appointment's hour of the day (0..23): a stored 24 is 12 pm, noon.
int ClockHour(const EventRecord& record) { return FieldNumber(AppointmentClockHour(record)); }

std::optional<CalendarRule> AppointmentRule(const EventRecord& record, std::string& why) {
    const int year = FieldNumber(record.STARTYR);
    const int month = FieldNumber(record.MONTH);
    const int day = FieldNumber(record.DAY);
    // STARTYR is part of the date here, so it is taken as stored, past or future, and 29 February
    // is tested against that very year.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || !RealDate(year, month, day)) {
        why = "it has no date";
        return std::nullopt;
    }
    const int hour = ClockHour(record);
    const int minute = FieldNumber(AppointmentMinute(record));
    // Checked after ClockHour has turned a stored 24 into 12, so such a row is not refused.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        why = "its time is no time of day";
        return std::nullopt;
    }
    return CalendarRule{year, month, day, true, hour, minute, ""};
}

// Goes through an integer because std::to_string of a double would write "3.000000" for 3.
std::string Number(double value) { return std::to_string(FieldNumber(value)); }

}  // namespace

// Sends the record to its kind's helper. The text in why is set when nullopt is returned and left
// untouched otherwise.
std::optional<CalendarRule> CalendarRuleOf(const EventRecord& record, std::string& why) {
    switch (FieldNumber(record.TYPE)) {
    case Annual: return AnnualRule(record, why);
    // Reads no date column but STARTYR, so this kind cannot be refused.
    case BiMonthly: return AllDay(SeriesYear(record), 1, 1, "FREQ=MONTHLY;BYMONTHDAY=1,15");
    case Monthly: return MonthlyRule(record, why);
    case Appointment:
    case MarkedAppointment: return AppointmentRule(record, why);
    case Weekly: return WeeklyRule(record, why);
    case EveryOtherWeek: return FortnightRule(record, why);
    case NthDayOfMonth: return NthWeekdayRule(record, why);
    default: why = "its TYPE " + Number(record.TYPE) + " is no kind of event"; return std::nullopt;
    }
}

// The start year of a repeating row is not compared, so dates before its STARTYR match too.
// KnownRows uses this to find a single day that a repeating row covers.
bool RowListsOn(const EventRecord& record, int year, int month, int day) {
    const chr::sys_days date{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
    switch (FieldNumber(record.TYPE)) {
    case Annual: return FieldNumber(record.MONTH) == month && FieldNumber(record.DAY) == day;
    case BiMonthly: return day == 1 || day == 15;
    case Monthly: return FieldNumber(record.DAY) == day;
    case Weekly: return FieldNumber(record.DAY) == static_cast<int>(chr::weekday{date}.c_encoding());
    case EveryOtherWeek: {
        const std::optional<chr::sys_days> anchor = FortnightAnchor(record);
        // Dates before the anchor count as well: 14 days earlier gives 0 and matches, 7 days
        // earlier gives 7 and does not.
        return anchor && ((date - *anchor).count() % 14 + 14) % 14 == 0;
    }
    case NthDayOfMonth: {
        // Worked out for the year asked about, which need not be the current one.
        const std::optional<OccurrenceDate> nth = NthWeekdayDate(record, year);
        return nth && nth->month == month && nth->day == day;
    }
    case Appointment:
    case MarkedAppointment:
        // The time is not compared, just the day.
        return FieldNumber(record.STARTYR) == year && FieldNumber(record.MONTH) == month && FieldNumber(record.DAY) == day;
    default: return false;
    }
}

// The leading number keeps the kinds apart, and the bars keep columns from running together:
// "0|1|12" is not "0|11|2". Repeating kinds leave out the start year, so rows differing in that
// alone are the same event.
std::string EventIdentity(const EventRecord& record) {
    const int type = FieldNumber(record.TYPE);
    std::string key;
    switch (type) {
    case Annual: key = "0|" + Number(record.MONTH) + "|" + Number(record.DAY); break;
    case BiMonthly: key = "1"; break;
    case Monthly: key = "2|" + Number(record.DAY); break;
    case Appointment:
    case MarkedAppointment:
        // Takes the hour from ClockHour so that a stored 24 and a stored 12 give the same key.
        key = "3|" + Number(record.STARTYR) + "|" + Number(record.MONTH) + "|" + Number(record.DAY) + "|" +
              std::to_string(ClockHour(record)) + "|" + Number(AppointmentMinute(record));
        break;
    case Weekly: key = "4|" + Number(record.DAY); break;
    case EveryOtherWeek: {
        const std::optional<chr::sys_days> anchor = FortnightAnchor(record);
        // Counted from 1970-01-01, not New Year, as years are no whole number of fortnights. 20
        // March 2025 is day 20167 and gives "5|7", as does 3 April.
        key = "5|" + (anchor ? std::to_string(((anchor->time_since_epoch().count() % 14) + 14) % 14) : "-");
        break;
    }
    case NthDayOfMonth:
        key = "7|" + Number(record.MONTH) + "|" + Number(record.DAY) + "|" +
              std::to_string(std::min(FieldNumber(NthOrdinal(record)), LastWeekOrdinal));
        break;
    default:
        // No rule says which columns matter for an unknown kind, so all the date and time columns
        // must agree.
        key = Number(record.TYPE) + "|" + Number(record.MONTH) + "|" + Number(record.DAY) + "|" +
              Number(record.MINUTES) + "|" + Number(record.HOURS) + "|" + Number(record.STARTYR);
    }
    // NAME and EVENT are compared as stored, capitals included, unlike the title match in
    // KnownRows.
    return key + "|" + record.NAME + "|" + record.EVENT;
}

}  // namespace knot
