// The calendar: one painted month with its weekday headings, the days with events in a second colour, paged by month.
#pragma once

#include "core/Dates.h"
#include "framework/Dialog.h"
#include "resources/DialogIds.h"

#include <QFont>

#include <array>
#include <string>

namespace knot {

inline constexpr int CalendarHelpContext = 18;

// The last month the calendar pages to: December of the last four-digit year.
inline constexpr int LastCalendarYear = 9999;

// Whether (month, day, year) has an event in the list built last: the CalendarDayMap's flag of
// that date, for dates from the ViewedDay up to a year ahead; any other date is not marked.
bool IsDayMarked(int month, int day, int year);

// Where the month is painted, in pixels of the client area. From the font's character height h
// and largest character width w: the line step s = h * 1.1 cut to a whole number; the column k
// (0 = Sunday) at left + 3w(k + 1); the title at row 2, the headings at row 4 and the days from
// row 5 on, row r at r * s; left centres the seven columns in the client width.
struct CalendarLayout {
    QFont font;          // the font of every text of the month
    int charHeight = 0;  // h
    int charWidth = 0;   // w
    int step = 0;        // s
    int left = 0;        // x0
    int ColumnX(int column) const { return left + 3 * charWidth * (column + 1); }
    int RowY(int row) const { return row * step; }
};

// Template 114, run modally by the main view (F2) and by the event editor; neither passes
// anything nor looks at the result. It opens on the ViewedDay's month of the current year and
// pages back to January of the current year at the earliest and forward to December 9999 at
// the latest. While it is open the main frame's help opens the calendar's topic.
class CCalendarDlg : public fw::Dialog {
public:
    explicit CCalendarDlg(QWidget* owner = nullptr);

    bool OnInitDialog() override;
    void OnPaint(fw::DeviceContext& dc) override;
    void OnDestroy() override;

    // ">" and "<".
    void OnNextMonth();
    void OnPreviousMonth();

    int ShownMonth() const { return month_; }
    int ShownYear() const { return year_; }
    const DateInfo& FirstDay() const { return firstDay_; }
    const std::string& MonthName(int month) const { return monthNames_[month - 1]; }
    const std::string& WeekdayHeading(int column) const { return headings_[column]; }

    // The layout in the context's font when the six rows of a month fit above the buttons and
    // the seven columns inside clientWidth; otherwise in the largest smaller size of that font
    // that fits (the smallest size tried when none does). buttonsTop: the top of the "<" and
    // ">" buttons.
    static CalendarLayout FitLayout(const fw::DeviceContext& dc, int clientWidth, int buttonsTop);

private:
    void showMonth(int month, int year);

    int month_ = 1;
    int year_ = 0;
    DateInfo firstDay_;
    std::array<std::string, 12> monthNames_;
    std::array<std::string, 7> headings_;
};

}  // namespace knot
