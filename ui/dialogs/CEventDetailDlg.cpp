// The event detail (template 117): one event in full, its picture, anniversary gifts, a colour of its own, and its print.
#include "ui/dialogs/CEventDetailDlg.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "core/PrintText.h"
#include "core/Settings.h"
#include "core/Wording.h"
#include "platform/Text.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"
#include "ui/CMainFrame.h"
#include "ui/PrintedPages.h"
#include "ui/Printing.h"

#include <QString>

#include <array>
#include <vector>

namespace knot {
namespace {

// Strings of the gifts text and the event that earns it.
constexpr int FirstGiftString = 3;
constexpr int AnniversaryGiftsString = 51;
constexpr int TraditionalString = 52;
constexpr int ModernString = 53;
constexpr int WeddingAnniversaryString = 57361;

// Notes and gifts together stay below this length.
constexpr std::size_t NotesRoom = 29999;

const std::array<QColor, 6>& Backgrounds() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid after the function ends.
    static const std::array<QColor, 6> colours = {
        QColor(255, 255, 128), QColor(128, 255, 255), QColor(255, 128, 255),
        QColor(255, 128, 128), QColor(128, 255, 128), QColor(255, 128, 255),
    };
    return colours;
}

// The pieces of a text between its line breaks ("\r\n" or "\n"); none for an empty text, and
// no empty piece after a final line break.
std::vector<std::string> NotesLines(const std::string& notes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < notes.size()) {
        std::size_t end = notes.find('\n', at);
        if (end == std::string::npos) end = notes.size();
        // The piece stops before "\n", so the "\r" of a "\r\n" stays at its end: "a\r\n\r\nb"
        // gives "a\r", "\r" and "b". That is why FirstNonEmptyLine tests for a lone "\r" and
        // printing passes each line through TrimmedText.
        lines.push_back(notes.substr(at, end - at));
        // Without a further line break end is notes.size(), so at goes one past it and the loop
        // stops.
        at = end + 1;
    }
    return lines;
}

// The first line of a text that is not empty (empty when there is none).
std::string FirstNonEmptyLine(const std::string& text) {
    for (const std::string& line : NotesLines(text)) {
        if (!line.empty() && line != "\r") return line;
    }
    return {};
}

}  // namespace

QColor DetailBackground(int colourIndex) {
    // The index comes from a stored setting and may hold any number; operator[] below does not
    // check its range.
    if (colourIndex < 0 || colourIndex > 5) colourIndex = 0;
    return Backgrounds()[static_cast<std::size_t>(colourIndex)];
}

int NextColourIndex(int colourIndex) {
    const int next = colourIndex + 1;
    // 5 goes to 6 and so back to 0. A stored index outside the range also comes back to 0: 7 is
    // shown with the colour of 0 and followed by 0 itself.
    return next > 5 || next < 0 ? 0 : next;
}

std::optional<AnniversaryGift> AnniversaryGifts(int years) {
    int row = 0;  // 1 for year 1 .. 15 for year 15, then 16 for year 20 .. 24 for year 60
    if (years >= 1 && years <= 15) row = years;
    else if (years >= 20 && years <= 60 && years % 5 == 0) row = 15 + (years - 15) / 5;
    else return std::nullopt;
    // Each row takes two neighbouring strings, traditional then modern. Year 25 is row 15 + 10 / 5
    // = 17, so strings 35 and 36; year 60 is row 24, so 49 and 50, the last before
    // AnniversaryGiftsString.
    const int id = FirstGiftString + 2 * (row - 1);
    return AnniversaryGift{res::LoadString(id), res::LoadString(id + 1)};
}

std::string BuildGiftsText(int years) {
    const std::optional<AnniversaryGift> gifts = AnniversaryGifts(years);
    if (!gifts) return {};
    return OrdinalText(years) + " " + res::LoadString(AnniversaryGiftsString) + "\r\n" +
           res::LoadString(TraditionalString) + "  " + gifts->traditional + "  --  " +
           res::LoadString(ModernString) + "  " + gifts->modern + "\r\n";
}

int DetailYear(const EventRecord& event, const SelectedEventLine& line) {
    if (IsAppointment(event)) return FieldNumber(event.STARTYR);
    if (line.year != 0) return line.year;
    return OccurrenceYear(FieldNumber(event.MONTH), FieldNumber(event.DAY));
}

std::string BuildDetailText(const EventRecord& event, int year) {
    std::string address = std::string(event.ADDRESS1) + "\r\n";
    if (event.ADDRESS2[0] != '\0') address += std::string(event.ADDRESS2) + "\r\n";
    if (event.ADDRESS3[0] != '\0') address += std::string(event.ADDRESS3) + "\r\n";
    // The description has to stay first: PrintEventPages takes its heading line from the first
    // non-empty line of this text.
    return FullEventDescription(event, year) + "\r\n\r\n" + address + "\r\n" + event.PHONE;
}

std::string DetailTitle(const EventRecord& event, const SelectedEventLine& line) {
    int month = FieldNumber(event.MONTH);
    int day = FieldNumber(event.DAY);
    // The date in the year the list line falls in (a line a year on from the viewed day is in
    // the next year); without a line's year, or for a date that is no real one, the date's next
    // occurrence.
    const auto onDate = [&line](int m, int d) {
        // The day is tested against the line's own year: 29 February on a line of 2025 fails, as
        // that month has 28 days, and takes the fallback. The month test stands before MonthLength
        // so that it is asked only about months 1 to 12.
        const bool real = line.year != 0 && m >= 1 && m <= 12 && d >= 1 && d <= MonthLength(m, line.year);
        if (!real) return WeekdayNameOf(m, d) + ", " + DateTextWithYear(m, d);
        return WeekdayName(TrueWeekday(line.year, m, d)) + ", " + DateText(m, d) + DateSeparator() +
               std::to_string(line.year);
    };
    if (IsAppointment(event)) {
        return "This " + EventTypeText(Appointment) + " Event:  " + onDate(month, day) + "  " +
               TimeText(FieldNumber(event.MINUTES), FieldNumber(event.HOURS));
    }
    if (line.fromHoliday) return "This " + std::string(HolidayTypeText) + ":  " + onDate(month, day);
    // A line with a month carries the date of its occurrence, which replaces the stored MONTH and
    // DAY; the two are taken together, never mixed.
    if (line.month != 0) {
        month = line.month;
        day = line.day;
    }
    return "This " + EventTypeText(event.TYPE) + " Event:  " + onDate(month, day);
}

NotesBuffer NotesWithGifts(const EventRecord& event, const NotesBuffer& notes, int year) {
    NotesBuffer shown = notes;
    if (std::string_view(event.EVENT).find(res::LoadString(WeddingAnniversaryString)) == std::string_view::npos)
        return shown;
    const int startYear = FieldNumber(event.STARTYR);
    // An empty STARTYR gives no gifts rather than a count from a number that is no year. A start
    // of 2000 seen in 2025 asks for 25 years; a start after the viewed year gives a negative
    // count, for which there are no gifts.
    const std::string gifts = startYear == NoFieldNumber ? std::string() : BuildGiftsText(year - startYear);
    if (gifts.size() + shown.size() >= NotesRoom) return shown;
    if (!shown.empty()) shown += "\r\n";
    shown += gifts;
    return shown;
}

// background_ is worked out from colourIndex_, which relies on the class declaring colourIndex_
// first: members are initialised in the order of their declaration, not of this list.
CEventDetailDlg::CEventDetailDlg()
    : fw::Dialog(EventDetailTemplate, nullptr),
      colourIndex_(settings::ClrNm.Number()),
      background_(DetailBackground(colourIndex_)) {
    ClearEvent(shown_);
    AddCommands({
        CMainFrame::HelpButtonCommand(detailctl::Help, EventDetailHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, EventDetailHelpTopic),  // F1
        {detailctl::Print, detailctl::Print, [this](int) { PrintEventDetail(); }},
    });
}

CEventDetailDlg::~CEventDetailDlg() = default;

void CEventDetailDlg::ReadShownEvent() {
    ClearEvent(shown_);
    notes_.clear();
    const SelectedEventLine& line = SelectedLine();
    // The line's code counts from 0 and the table rows from 1, so code 0 reads row 1.
    const bool read = line.fromHoliday ? ReadHoliday(line.code + 1, shown_, &notes_)
                                            : ReadEvent(line.code + 1, shown_, &notes_);
    if (!read) {
        ClearEvent(shown_);
        notes_.clear();
        return;
    }
    // Changes only the copy in memory. DetailTitle and DetailYear take DAY as a day of the month,
    // so this has to come before either is called.
    if (HasType(shown_.TYPE, NthDayOfMonth)) ResolveNthWeekday(shown_);
}

bool CEventDetailDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    // Has to come before the steps below: title, details, picture and notes are all made from
    // shown_ and notes_.
    ReadShownEvent();

    const SelectedEventLine& line = SelectedLine();
    title_ = DetailTitle(shown_, line);
    if (platform::DialogWindow* window = Window()) window->setWindowTitle(QString::fromStdString(title_));
    SetBackgroundColor(background_);

    // One year serves both the details and the gifts, so the two texts count to the same
    // occurrence.
    const int year = DetailYear(shown_, line);
    GetControl(detailctl::Details).SetText(BuildDetailText(shown_, year));

    pictureId_ = line.fromHoliday ? HolidayBigPicture
                                       : BigPictureCode(std::string(shown_.NAME) + " " + shown_.EVENT);
    if (QWidget* button = GetControl(detailctl::Picture).Widget()) {
        // The button takes the bitmap's exact size because OnDrawItem passes only a top-left
        // corner, no size to fit. If loading fails, the button keeps its size.
        if (picture_.LoadBitmap(pictureId_)) button->setFixedSize(picture_.Width(), picture_.Height());
        button->setAccessibleName(QStringLiteral("Picture"));
    }

    // The gifts go into the control only; notes_ keeps the notes as stored.
    GetControl(detailctl::Notes).SetText(NotesWithGifts(shown_, notes_, year));
    // The two texts have no labels: a screen reader names them so.
    if (platform::ControlPanel* panel = Panel()) {
        panel->setControlName(detailctl::Details, "Details");
        panel->setControlName(detailctl::Notes, "Notes");
    }
    CenterWindow();
    return true;
}

void CEventDetailDlg::OnDestroy() {
    fw::Dialog::OnDestroy();
    // background_ was fixed in the constructor, so this step shows only in the next dialog made.
    colourIndex_ = NextColourIndex(colourIndex_);
    settings::ClrNm.Write(colourIndex_);
}

void CEventDetailDlg::OnDrawItem(fw::DrawItemInfo& item) {
    if (item.controlId != detailctl::Picture || item.dc == nullptr) return;
    // The picture's own background colour (its top-left pixel) lets the dialog's colour through.
    if (picture_.IsLoaded()) picture_.DrawTransparent(*item.dc, item.rect.left(), item.rect.top());
}

void CEventDetailDlg::PrintEventDetail() {
    // Replaces shown_ and notes_ but not title_, so the page is headed by the title the dialog was
    // opened with.
    ReadShownEvent();
    const std::vector<std::string> notesLines = NotesLines(notes_);

    PrintRequest request;
    InitPrintRequest(request, Window());
    request.setup.documentName = EventJobName;
    const std::unique_ptr<platform::PrintJob> job = RunPrintRequest(request);
    // Without a job there is nothing to print, and no outcome is reported.
    if (!job) return;
    ReportPrintOutcome(Window(), PrintEventPages(*job, notesLines), *job);
}

PrintOutcome CEventDetailDlg::PrintEventPages(platform::PrintJob& job, const std::vector<std::string>& notesLines) {
    PrintedPages pages(job);
    if (!pages.Start(EventJobName)) return PrintOutcome::StartFailed;
    const std::string detailLine = platform::TrimmedText(FirstNonEmptyLine(BuildDetailText(shown_, DetailYear(shown_, SelectedLine()))));
    // For a collated job the whole document is drawn once per copy, so 3 copies run the loop three
    // times. Otherwise it is drawn once and the number of copies is not applied here.
    const int copies = job.collate() ? job.copies() : 1;
    for (int copy = 0; copy < copies; ++copy) {
        if (!pages.BeginCopy()) return PrintOutcome::PageFailed;
        pages.Draw(platform::TrimmedText(title_));
        pages.Down(2);
        pages.Draw(detailLine);
        pages.Down(2);
        // An empty field still moves down a line, so PHONE keeps its place on the page;
        // BuildDetailText, by contrast, leaves out an empty ADDRESS2 or ADDRESS3.
        for (const char* field : {shown_.ADDRESS1, shown_.ADDRESS2, shown_.ADDRESS3, shown_.PHONE}) {
            pages.Draw(platform::TrimmedText(field));
            pages.Down();
        }
        pages.Down();
        for (std::size_t i = 0; i < notesLines.size(); ++i) {
            pages.Draw(platform::TrimmedText(notesLines[i]));
            pages.Down();
            // Tested after the move down, so it concerns the place of the next line. The first
            // notes line is exempt, and notes of a single line never ask for a page break.
            if (i >= 1 && !pages.BreakIfFull()) return PrintOutcome::PageFailed;
        }
        pages.EndCopy();
    }
    // Reached only when every copy was drawn, so a failure here is told apart from one at the
    // start or on a page.
    return pages.Finish() ? PrintOutcome::Printed : PrintOutcome::EndFailed;
}

}  // namespace knot
