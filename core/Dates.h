// Dates and times of the reminder: the viewed day, the two-year day count, date and time texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace knot {

// A month (1..12) and day of month, without a year.
struct MonthDay {
    int month = 0;
    int day = 0;
    friend bool operator==(const MonthDay&, const MonthDay&) = default;
};

// A date of an occurrence: month, day and the year it falls in.
struct OccurrenceDate {
    int month = 0;
    int day = 0;
    int year = 0;
    friend bool operator==(const OccurrenceDate&, const OccurrenceDate&) = default;
};

// The day whose events the main list shows. Process-wide; it lies in the current calendar
// year and has no year of its own. Today's date until someone sets another.
MonthDay ViewedDay();
void SetViewedDay(int month, int day);
void SetViewedDayToToday();
bool ViewedDayIsToday();

// Result of MakeDateInfo, fields in this order.
struct DateInfo {
    int day = 0;        // 1..31
    int month = 0;      // 1..12
    int year = 0;       // four digits
    int dayNumber = 0;  // DayNumber of the date
    int weekday = 0;    // 1 = Sunday .. 7 = Saturday
};

enum WindowState { NotInWindow = 0, OnViewedDay = 1, Coming = 2 };

// Where the date rules look from: the viewed day and the current year. The functions taking
// one read no process-wide value and no clock; those without it take the ViewedDay and the
// clock's year (CurrentViewPoint) and call them.
struct ViewPoint {
    MonthDay viewed;
    int year = 0;
};
ViewPoint CurrentViewPoint();

// The clock (each call reads the local clock afresh).
int CurrentYear();
int CurrentMonth();
int CurrentDay();
int CurrentHour();
int CurrentMinute();

// 29 in a leap year of the Gregorian calendar (divisible by 4, and by 400 when by 100), else 28.
int FebruaryLength(int year);
// Month length for months 1..12; callers check the month first.
int MonthLength(int month, int year);
// The day's number within its year (1 January = 1): day plus the lengths of the months before
// month in year.
int DayOfYear(int month, int day, int year);
// Days from 1 January of the current year (= 1), running on through the next year. A year
// before the current one counts as the current year, any later one as the next year.
int DayNumber(int currentYear, int month, int day, int year);
int DayNumber(int month, int day, int year);
// The weekday, 0 = Sunday .. 6 = Saturday, of a date of the proleptic Gregorian calendar.
int TrueWeekday(int year, int month, int day);
// Normalises day overflow into the following months; the weekday is the true one.
DateInfo MakeDateInfo(int month, int day, int year);
// The current year when (month, day) is on or after the ViewedDay, else the next year.
int OccurrenceYear(const ViewPoint& at, int month, int day);
int OccurrenceYear(int month, int day);
// (month, day) dated in its OccurrenceYear.
OccurrenceDate InOccurrenceYear(const ViewPoint& at, int month, int day);
OccurrenceDate InOccurrenceYear(int month, int day);
// Classifies (month, day) against the viewed day and the look-ahead, in its OccurrenceYear.
WindowState WindowStatus(const DateInfo& viewed, int month, int day, int daysAhead);
// The same for a date in a year of its own (the current year or the next): it is on the viewed
// day or coming only when its real distance from the viewed day is 0, or 1..daysAhead days.
WindowState WindowStatus(int currentYear, const DateInfo& viewed, const OccurrenceDate& date, int daysAhead);
WindowState WindowStatus(const DateInfo& viewed, const OccurrenceDate& date, int daysAhead);
// The date n days after date (n of any sign), by the calendar; date must be a real date of a
// four-digit year.
OccurrenceDate DaysAfter(const OccurrenceDate& date, int n);
// Days from a to b (negative when b is before a); both real dates of four-digit years.
int DaysBetween(const OccurrenceDate& a, const OccurrenceDate& b);
// Whether the date is a real one of a year 1..9999.
bool IsRealDate(const OccurrenceDate& date);
// Steps (month, day) forward by 0 < n <= 28 days, crossing at most one month boundary.
MonthDay AddDays(const ViewPoint& at, MonthDay date, int n);
void AddDays(int& month, int& day, int n);
// First date on or after the ViewedDay with the weekday (0 = Sunday .. 6 = Saturday).
MonthDay FirstWeekdayOnOrAfter(const ViewPoint& at, int weekday);
MonthDay FirstWeekdayOnOrAfter(int weekday);
// First date of the 14-day cycle anchored at (month, day) of the current year that is not
// before the ViewedDay.
MonthDay FirstFortnightOnOrAfter(const ViewPoint& at, int month, int day);
MonthDay FirstFortnightOnOrAfter(int month, int day);

// Date and time texts; Datetyp and Datesep are read from KNOT.INI on every call.
char DateSeparator();
std::string DateText(int month, int day);
std::string TodayDateText();
std::string DateTextWithYear(int month, int day);
std::string WeekdayName(int index);
int WeekdayIndex(std::string_view name);
std::string WeekdayNameOf(int month, int day);
std::string TwoDigits(int n);
// "09:05am", "01:30pm"; hours 12 and 24 read "12:..pm" (noon), 0 reads "00:..am" (midnight).
std::string TimeText(int hour, int minute);
// A time of day, hour 0..23.
struct ClockTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};
// A time as people type it: "13:30", "1:30pm", "1:30 p.m.", "8:5pm", "9.30", "9h30", "7-45", "10 15", "9 am",
// "noon", "midnight"; 12 am is 0:00 and 12 pm 12:00. Empty text is 0:00. nullopt for anything
// else, "24:00", a minute past 59 and "930" among them.
std::optional<ClockTime> ReadClockTime(std::string_view text);
// Reads a typed time; the text is changed in place (upper-cased and trimmed). A time
// ReadClockTime reads gives its hour and minute; any other text its leading number as the hour
// (12 added for a "PM" when below 12, 12 with "AM" giving 0) and the number after the first
// ':', '-', '/' or blank as the minute.
void ParseTime(std::string& text, int& hour, int& minute);
// a-z to A-Z in place; every other byte unchanged.
void UpperAscii(std::string& text);
void UpperAscii(char* text);

}  // namespace knot
