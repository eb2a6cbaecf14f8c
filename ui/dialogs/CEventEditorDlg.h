// The event editor (template 103): shows one event of the events table at a time to change, add, browse, search and delete.
#pragma once

#include "core/EventForm.h"
#include "core/EventRecord.h"
#include "framework/Dialog.h"
#include "resources/DialogIds.h"
#include "storage/EventSearch.h"
#include "storage/TableResult.h"

#include <string>

namespace knot {


// The notes box holds at most this many bytes of notes as they are stored (UTF-8, lines ending
// with CR LF); a longer text typed or pasted is cut there.
inline constexpr int NotesBoxLimit = static_cast<int>(FormNotesLimit);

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
// event, OK); OK then compacts the memo file. The form's logic is an EventForm: the dialog
// shows it and hands it what the user typed.
//
// A changed event whose date or time no event can have is refused with a message naming the box,
// and the editor stays on it. Escape or the close box with changes asks whether to save them
// (Yes saves and closes, No closes without saving, Cancel stays). A new event (New, or the blank
// event of an empty table) that is left untouched is removed again, so no blank row is left.
//
// A save that the table refuses (a read-only table, a full disk) changes nothing on disk; the
// first such failure of a run of the editor is told in a message box, and while the shown
// event holds changes that were not stored the editor stays on it, so nothing typed is lost.
// A memo pack that fails at OK is told, and the editor stays open.
class CEventEditorDlg : public fw::Dialog {
public:
    explicit CEventEditorDlg(int startIndex);
    ~CEventEditorDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    // Own operations, in this order.
    // Writes the form to event EditorPosition; false when the form was refused or the table
    // refused changes that are therefore still only in the form.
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
    const EventRecord& ShownEvent() const { return form_.Shown(); }
    bool WeekdayPicking() const { return weekdayPicking_; }

private:
    // The ten boxes' texts as the user left them.
    FormTexts boxTexts() const;
    // Hands the boxes to the form; true when the shown event is a new one still untouched.
    bool untouchedNewEvent();
    // Leaves the shown event for event `target`: an untouched new event is removed (the target
    // moving up when it came after it), any other is saved. Shows the target when it differs
    // from the shown event, or always with refreshSame; false when the editor stays.
    bool moveTo(int target, bool refreshSame = false);
    // The year the Age button's count of years is counted to (see the .cpp).
    int AgeCountYear();
    // The message the first time in a run; later a beep when the editor keeps the changes shown.
    void tellSaveFailure(bool changesKept, const TableResult& result);
    static std::string withReason(int message, const TableResult& result);
    // Removes the shown event, a new one left untouched; false when it stays.
    bool removeNewEvent();
    bool writeShownEvent(int position, EventRecord& event, const NotesBuffer& notes);
    // Compacts the memo file; a failure is told and false.
    bool packNotes();
    void tell(const std::string& text);
    void focusBox(FormBox box);
    void keepNotesWithinLimit();
    void selectZero(int id);

    int startIndex_;
    EventForm form_;
    // What the table holds at EditorPosition as far as the editor knows: a failed save of a
    // form equal to it loses nothing.
    EventRecord stored_{};
    NotesBuffer storedNotes_;
    // The number of the new event appended by New (or for an empty table) while it is shown.
    int newRow_ = 0;
    bool weekdayPicking_ = false;
    bool saveFailureTold_ = false;
    bool cuttingNotes_ = false;
    fw::Control nameBox_, monthBox_, dayBox_, yearBox_;
};

}  // namespace knot
