// The event editor (template 103): shows one event of the events table at a time to change, add, browse, search and delete.
#pragma once

#include "core/EventRecord.h"
#include "framework/Dialog.h"
#include "storage/EventSearch.h"

#include <string>

namespace knot {

// Controls of template 103.
namespace editorctl {
inline constexpr int MonthLabel = 1045;
inline constexpr int MonthBox = 1013;
inline constexpr int DayLabel = 1044;
inline constexpr int DayBox = 1014;
inline constexpr int YearLabel = 1041;
inline constexpr int YearBox = 1016;
inline constexpr int AgeButton = 1043;
inline constexpr int NameBox = 1002;
inline constexpr int EventBox = 1004;
inline constexpr int ChooseButton = 1027;
inline constexpr int Address1Box = 1006;
inline constexpr int Address2Box = 1008;
inline constexpr int Address3Box = 1010;
inline constexpr int PhoneBox = 1011;
inline constexpr int NotesBox = 1015;
inline constexpr int AnnualButton = 1031;
inline constexpr int MonthlyButton = 1032;
inline constexpr int BiMonthlyButton = 1033;
inline constexpr int AppointmentButton = 1034;
inline constexpr int WeeklyButton = 1035;
inline constexpr int EveryOtherWeekButton = 1036;
inline constexpr int NthDayButton = 1037;
inline constexpr int FirstButton = 32778;
inline constexpr int PreviousButton = 1009;
inline constexpr int NextButton = 1012;
inline constexpr int LastButton = 32779;
inline constexpr int CalendarButton = 32797;
inline constexpr int SearchButton = 1017;
inline constexpr int SearchNextButton = 1023;
inline constexpr int NewButton = 1021;
inline constexpr int DeleteButton = 1022;
inline constexpr int PositionText = 1024;
inline constexpr int HelpButton = 1005;
}  // namespace editorctl

// The notes box holds at most this many bytes of notes as they are stored (UTF-8, lines ending
// with CR LF); a longer text typed or pasted is cut there.
inline constexpr int NotesBoxLimit = 29998;

// The help topic of the editor, and of the Event List and Year Finder it opens.
inline constexpr int EditorHelpTopic = 9;

// Values of the editor that outlive one run of it, for the whole program run.
// EditorPosition: the number (from 1) of the shown event; 0 when the table is empty.
int EditorPosition();
// LastSavedType: the TYPE the last save stored; a new event starts with it.
int LastSavedType();
// LastFoundEvent: the event the last search found; 0 (or below) starts the next search at 1.
int LastFoundEvent();
// The criteria of the search, kept from one search to the next.
const SearchCriteria& EditorSearchCriteria();

// The editor. It opens on the event after the record index it is given (index 0, a heading or
// a holiday opens on the first event), appends a blank event to an empty table, and writes the
// shown event back whenever the user leaves it (browsing, New, a search that finds another
// event, OK); OK then compacts the memo file. Escape closes it without writing.
//
// A save that the table refuses (a read-only table, a full disk) changes nothing on disk; the
// first such failure of a run of the editor is told in a message box, and while the shown
// event holds changes that were not stored the editor stays on it, so nothing typed is lost.
class CEventEditorDlg : public fw::Dialog {
public:
    explicit CEventEditorDlg(int startIndex);
    ~CEventEditorDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

    // Own operations, in this order.
    // Writes the form to event EditorPosition; false when the table refused changes that are
    // therefore still only in the form.
    virtual bool SaveShownEvent();
    virtual void GoFirst();
    virtual void GoLast();
    virtual void ClearBoxes();
    virtual void ShowEvent();
    virtual void OnAgeButton();
    virtual void ApplyKindLayout();
    virtual void UpdateEditorCaption();
    virtual void ShowCalendar();

    void OnNextEvent();
    void OnPreviousEvent();
    void OnNewEvent();
    void OnDeleteEvent();
    void OnChooseEvent();
    void OnSearch();
    void OnSearchNext();
    void OnKindChanged();

    // The shown event as last read or saved (TYPE as the kind buttons last set it).
    const EventRecord& ShownEvent() const { return shown_; }
    bool WeekdayPicking() const { return weekdayPicking_; }

private:
    std::string boxText(int id, std::size_t maxChars, std::size_t maxBytes = std::string::npos);
    // The year the Age button's count of years is counted to (see the .cpp).
    int AgeCountYear();
    // The message the first time in a run; later a beep when the editor keeps the changes shown.
    void tellSaveFailure(bool changesKept);
    // The steps of SaveShownEvent.
    void readTextBoxes(EventRecord& event);
    void setKindColumns(EventRecord& event, double oldType) const;
    void setYearBoxColumns(EventRecord& event);
    bool writeShownEvent(int position, EventRecord& event, const NotesBuffer& notes);
    void tell(const std::string& text);
    void keepNotesWithinLimit();

    int startIndex_;
    EventRecord shown_{};
    NotesBuffer notes_;
    // What the table holds at EditorPosition as far as the editor knows: a failed save of a
    // form equal to it loses nothing.
    EventRecord stored_{};
    NotesBuffer storedNotes_;
    bool weekdayPicking_ = false;
    bool saveFailureTold_ = false;
    bool cuttingNotes_ = false;
    fw::Control nameBox_, monthBox_, dayBox_, yearBox_;
};

}  // namespace knot
