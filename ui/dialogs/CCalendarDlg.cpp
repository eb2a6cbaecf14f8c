// The calendar dialog (template 114): the names from KNOT.INI, paging, the painted month and the marked days.
#include "ui/dialogs/CCalendarDlg.h"

#include "core/CalendarDayMap.h"
#include "core/Settings.h"
#include "platform/windowing/Appearance.h"
#include "ui/CKnotApp.h"
#include "ui/CMainFrame.h"

#include <QFontInfo>

#include <cstdio>

namespace knot {
namespace {

const QColor TitleColour(0, 192, 96);
const QColor HeadingColour(255, 0, 0);
const QColor DayColour(0, 96, 255);
const QColor MarkedDayColour(255, 96, 0);
const QColor CellBackground = platform::DialogGrey();
const QColor TitleBackground(255, 255, 255);

// The widest day text, which the last column must hold.
constexpr const char* WidestDayText = " 31";
// Below this size a font is not tried when fitting the month.
constexpr int SmallestFontPixels = 6;
// The rows of the day numbers begin at row 5; a month needs six of them at most.
constexpr int FirstDayRow = 5;
constexpr int DayRows = 6;

CalendarLayout LayoutIn(const fw::DeviceContext& dc, int clientWidth) {
    const fw::TextMetrics m = dc.GetTextMetrics();
    CalendarLayout layout;
    layout.font = dc.GetFont();
    layout.charHeight = m.height;
    layout.charWidth = m.maxCharWidth;
    layout.step = m.height * 11 / 10;
    // The seven columns centred: (client width - 6w - off(6)) / 2, off(6) = 3w * 7.
    layout.left = (clientWidth - 6 * layout.charWidth - 21 * layout.charWidth) / 2;
    return layout;
}

bool Fits(const fw::DeviceContext& dc, const CalendarLayout& layout, int clientWidth, int buttonsTop) {
    const int lastRowBottom = layout.RowY(FirstDayRow + DayRows - 1) + layout.charHeight;
    const int lastColumnRight = layout.ColumnX(6) + dc.GetTextExtent(WidestDayText).width();
    return lastRowBottom <= buttonsTop && layout.ColumnX(0) >= 0 && lastColumnRight <= clientWidth;
}

void DrawText(fw::DeviceContext& dc, int x, int y, const std::string& text, const QColor& colour,
              const QColor& background) {
    dc.SetTextColor(colour);
    dc.SetBkColor(background);
    dc.DrawTextAt(x, y, text);
}

}  // namespace

bool IsDayMarked(int month, int day, int year) { return CalendarDayMapState(month, day, year) == 1; }

CCalendarDlg::CCalendarDlg(QWidget* owner) : fw::Dialog(CalendarTemplate, owner) {
    AddCommands({
        {calendarctl::PreviousMonth, calendarctl::PreviousMonth, [this](int) { OnPreviousMonth(); }},
        {calendarctl::NextMonth, calendarctl::NextMonth, [this](int) { OnNextMonth(); }},
        // The framework's Help command (F1): the help file at the calendar's context.
        CMainFrame::HelpButtonCommand(fw::cmd::Help, CalendarHelpContext),
    });
}

bool CCalendarDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    for (int i = 0; i < 12; ++i) monthNames_[i] = settings::MonthNames[i].Text();
    for (int i = 0; i < 7; ++i) headings_[i] = settings::WeekdayHeadings[i].Text();
    showMonth(ViewedDay().month, CurrentYear());
    // The paging buttons show arrows; a screen reader and the tips say what they do.
    const std::pair<int, const char*> paging[] = {{calendarctl::PreviousMonth, "Previous Month"},
                                                  {calendarctl::NextMonth, "Next Month"}};
    for (const auto& [id, name] : paging)
        if (QWidget* button = GetControl(id).Widget()) {
            button->setAccessibleName(QString::fromUtf8(name));
            button->setToolTip(QString::fromUtf8(name));
        }
    SetHelpTopic(CalendarHelpContext);
    CenterWindow();
    return true;
}

void CCalendarDlg::OnDestroy() {
    // However the calendar closes, the main window's help is its own again.
    SetHelpTopic(MainHelpTopic);
    fw::Dialog::OnDestroy();
}

void CCalendarDlg::showMonth(int month, int year) {
    month_ = month;
    year_ = year;
    firstDay_ = MakeDateInfo(month_, 1, year_);
    Invalidate();
}

void CCalendarDlg::OnNextMonth() {
    if (month_ == 12 && year_ >= LastCalendarYear) return;
    if (month_ == 12)
        showMonth(1, year_ + 1);
    else
        showMonth(month_ + 1, year_);
}

void CCalendarDlg::OnPreviousMonth() {
    if (month_ > 1)
        showMonth(month_ - 1, year_);
    else if (year_ - 1 < CurrentYear())
        showMonth(1, year_);
    else
        showMonth(12, year_ - 1);
}

CalendarLayout CCalendarDlg::FitLayout(const fw::DeviceContext& dc, int clientWidth, int buttonsTop) {
    // The metrics are taken on a scratch context of the same kind, so trying sizes leaves dc
    // as it is.
    QImage scratchImage(1, 1, QImage::Format_RGB32);
    fw::DeviceContext scratch(scratchImage);
    QFont font = dc.GetFont();
    scratch.SelectFont(font);
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    for (;;) {
        const CalendarLayout layout = LayoutIn(scratch, clientWidth);
        if (Fits(scratch, layout, clientWidth, buttonsTop) || pixels <= SmallestFontPixels) return layout;
        font.setPixelSize(--pixels);
        scratch.SelectFont(font);
    }
}

void CCalendarDlg::OnPaint(fw::DeviceContext& dc) {
    if (!Panel()) return;
    const QWidget* previous = Panel()->control(calendarctl::PreviousMonth);
    const int buttonsTop = previous ? previous->geometry().top() : Panel()->height();
    const CalendarLayout layout = FitLayout(dc, Panel()->width(), buttonsTop);
    dc.SelectFont(layout.font);
    dc.SetBkMode(fw::BackgroundMode::Opaque);

    char title[64];
    std::snprintf(title, sizeof title, "%s, %d ", MonthName(month_).c_str(), year_);
    DrawText(dc, layout.ColumnX(0), layout.RowY(2), title, TitleColour, TitleBackground);

    for (int k = 0; k < 7; ++k)
        DrawText(dc, layout.ColumnX(k), layout.RowY(4), headings_[k], HeadingColour, CellBackground);

    const bool mayBeMarked = year_ <= CurrentYear() + 1;
    int column = firstDay_.weekday - 1;
    int row = FirstDayRow;
    for (int d = 1; d <= MonthLength(month_, year_); ++d) {
        const bool marked = mayBeMarked && IsDayMarked(month_, d, year_);
        DrawText(dc, layout.ColumnX(column), layout.RowY(row), " " + TwoDigits(d),
                 marked ? MarkedDayColour : DayColour, CellBackground);
        if (++column == 7) {
            column = 0;
            ++row;
        }
    }
}

}  // namespace knot
