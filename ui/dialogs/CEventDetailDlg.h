// The event detail (template 117): one event in full, its picture, anniversary gifts, a colour of its own, and its print.
#pragma once

#include "core/EventRecord.h"
#include "framework/Dialog.h"
#include "resources/DialogIds.h"
#include "ui/Printing.h"
#include "ui/SelectedLine.h"
#include "ui/TransparentBitmap.h"

#include <QColor>

#include <optional>
#include <string>
#include <vector>

namespace knot {

// The help topic of the event detail.
inline constexpr int EventDetailHelpTopic = 5;
// The large picture of a line from the holiday table.
inline constexpr int HolidayBigPicture = 128;

// The background of the dialog for a colour index (ClrNm): six pale colours, 2 and 5 alike; an
// index outside 0..5 shows the colour of 0.
QColor DetailBackground(int colourIndex);
// The index written back at closing: index + 1, or 0 when that leaves 0..5.
int NextColourIndex(int colourIndex);

// The traditional and the modern gift of a wedding anniversary of `years` years (strings 3..50):
// years 1 to 15, then every fifth year to 60; none for other years.
struct AnniversaryGift {
    std::string traditional;
    std::string modern;
};
std::optional<AnniversaryGift> AnniversaryGifts(int years);
// "25th  Anniversary Gifts:\r\nTraditional:  Silver  --  Modern:  Silver\r\n"; empty for years
// without gifts.
std::string BuildGiftsText(int years);

// The year of the occurrence the line stands for, which the years of a birthday or wedding are
// counted to: an appointment's own year (STARTYR), else the line's year, else the year of the
// event's next occurrence.
int DetailYear(const EventRecord& event, const SelectedEventLine& line);

// The details: the name-and-event line (the list's description for the occurrence in year,
// whole), an empty line, the address lines (ADDRESS1 always, ADDRESS2 and ADDRESS3 when not
// empty) and PHONE, joined by "\r\n".
std::string BuildDetailText(const EventRecord& event, int year);

// The title (and caption): "This <kind> Event:  <weekday>, <date with year>" on the line's date
// (the event's own MONTH and DAY when the line holds none); "This Holiday:  ..." on the event's
// own date for a line of the holiday table; and for an appointment, whichever table it comes
// from, "This Appointment Event:  ..." on its own date followed by two spaces and its time.
std::string DetailTitle(const EventRecord& event, const SelectedEventLine& line);

// The notes as the dialog shows them: for an event whose EVENT holds "Wedding Anniversary"
// (exactly so), a line break (when there are notes) and the gifts of year - STARTYR years (year:
// the occurrence's, as DetailYear gives it) are appended, unless notes and gifts together would
// reach 29999 characters.
NotesBuffer NotesWithGifts(const EventRecord& event, const NotesBuffer& notes, int year);

// Opened by the main view for SelectedLine; run modally and discarded. Its owner is the main
// window. The colour index is read from ClrNm when the object is made and moves on by one, in
// ClrNm, each time the dialog closes.
class CEventDetailDlg : public fw::Dialog {
public:
    CEventDetailDlg();
    ~CEventDetailDlg() override;

    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnDrawItem(fw::DrawItemInfo& item) override;

    // Clears the shown event, then reads row SelectedLine index + 1 with its notes (from the
    // holiday table for a holiday line); an NthDayOfMonth event gets the day of this occurrence.
    // A row that cannot be read leaves the cleared event and no notes.
    virtual void ReadShownEvent();
    // Button 1031: the stored event (read again, so without the gifts) printed under
    // EventJobName; a print that fails is reported.
    void PrintEventDetail();

    int ColourIndex() const { return colourIndex_; }
    const EventRecord& ShownEvent() const { return shown_; }
    const std::string& Title() const { return title_; }
    // The bitmap id of the picture button (0 before initialisation).
    int PictureId() const { return pictureId_; }

private:
    // The pages of the shown event with its notes' lines, every copy.
    PrintOutcome PrintEventPages(platform::PrintJob& job, const std::vector<std::string>& notesLines);

    int colourIndex_ = 0;
    QColor background_;
    EventRecord shown_{};
    NotesBuffer notes_;
    std::string title_;
    TransparentBitmap picture_;
    int pictureId_ = 0;
};

}  // namespace knot
