// The main view: the header line, the quotation line and the owner-drawn list of today's and coming events.
#pragma once

#include "core/ComingList.h"
#include "framework/FormView.h"
#include "resources/DialogIds.h"
#include "ui/TransparentBitmap.h"

#include <optional>
#include <string>

namespace knot {

// Commands of the main view (the internal ones 200, 201, 202 and 32791 are appcmd's).
namespace viewcmd {
inline constexpr int EditEvents = 32774;
inline constexpr int ShowEvent = 32776;
inline constexpr int Preferences = 32787;
inline constexpr int PrintList = 32788;
inline constexpr int OpenEventsList = 32790;
inline constexpr int ViewDifferentDay = 32793;
inline constexpr int SortEvents = 32796;
inline constexpr int ViewCalendar = 32797;
inline constexpr int ImportAddressBook = 32800;
inline constexpr int SyncNow = 32801;
}  // namespace viewcmd

// Caption of the program's messages.
inline constexpr const char* MessageCaption = "Oh Knot!";
// Captions of the address-book import's file dialog and of its summary.
inline constexpr const char* ImportAddressBookCaption = "Import Birthdays from an Address Book";
inline constexpr const char* ImportSummaryCaption = "Import Birthdays...";

class CMainView : public fw::FormView {
    Q_OBJECT
public:
    // Binds to template 102, loads the pictures by PicSz, reads qtNum, measures the system font,
    // empties the MissedAppointment list, clears MissedOffered and caches the DateSeparator.
    CMainView();
    // The end of the run: the purge of marked appointments with its report (when PurgeWarn is 1),
    // AdvanceQuote, the LastRunDate (LstMo, LstDa, LstYe := today), then the pictures are released.
    ~CMainView() override;

    // At start-up and after another events list was opened: sizes and centres the frame, makes
    // sure the events table exists (telling about a new one once per run), views today, builds
    // the list, checks the quotations table and shows the quotation.
    void OnInitialUpdate() override;
    void DoDataExchange(fw::DataExchange& dx) override;

    void OnDrawItem(fw::DrawItemInfo& item) override;
    int OnMeasureItem(int controlId) override;

    // Own operations.
    virtual void ShowQuotation();
    virtual void OnPreferences();
    virtual void BuildComingList();
    virtual void ClearQuotation();
    virtual void StartupActions();
    virtual void OnOpenEventsList();
    // File, Import Birthdays: asks for a vCard file, adds its birthdays and anniversaries to
    // the current events list (those not there already), tells the outcome and rebuilds.
    virtual void OnImportAddressBook();
    virtual void OnEditEvents();
    // One round between the SyncDir folder and the events list, when SyncDir is set (File, Sync
    // Now; after the start-up build, the editor, a sort; at the end of the run). The list is
    // built again when the round changed the table; the round's lines and a failure are told,
    // and its summary too when asked for (Sync Now). Nothing without SyncDir, nor while the
    // archive or the holiday list is the list shown.
    void SyncWithFolder(bool tellSummary, bool atEnd = false);
    virtual void PrintList();
    virtual void LoadPictures();
    virtual void OnViewCalendar();
    // The calendar asked from the event editor: its days are marked from the table as it is now,
    // with row `row` as the editor's form stands (`shown`, saved or not; nullopt when the form
    // makes no event yet, so that row marks nothing). The list is built from the table again
    // when the calendar closes.
    virtual void ShowCalendarWithForm(int row, const std::optional<EventRecord>& shown);
    virtual void RefreshHeader();
    virtual TransparentBitmap& PictureFor(int code);
    // The printed form of line `index` of the list (PrintList's only helper), its row read
    // through rows: PrintList's one pass over the tables.
    virtual std::string GetPrintLine(EventRows& rows, int index);

    void OnShowEvent();
    void OnViewDifferentDay();
    void OnSortEvents();

    // What the view holds, for the parts that read it (printing, tests).
    const ComingList& Lines() const { return list_; }
    int LineCount() const { return knot::LineCount(list_); }
    int SystemFontHeight() const { return systemFontHeight_; }
    int QuoteNumberOfRun() const { return quoteNumber_; }
    char CachedDateSeparator() const { return dateSeparator_; }
    bool MissingListReported() const { return missingListReported_; }
    PictureSet& Pictures() { return pictures_; }
    // The line Edit Events List opens the editor on: the selected line's code when it is an
    // event of the current events table, else 0.
    int EditorStart() const;
    // Selects the first line of the current events list's row code (0-based), as a reminder's
    // Open Knot asks; false, the selection as it was, when the list shows none.
    bool SelectEventRow(int code);

private:
    // The list line selected in the list box when it is an event line, else null.
    const ListItem* selectedEventLine() const;
    void drawWholeLine(fw::DrawItemInfo& item);
    QWidget* messageOwner();

    fw::Control listBox_;
    fw::Control quotation_;
    ComingList list_{};
    PictureSet pictures_;
    int systemFontHeight_ = 0;
    int quoteNumber_ = 1;
    char dateSeparator_ = '/';
    bool missingListReported_ = false;
};

}  // namespace knot
