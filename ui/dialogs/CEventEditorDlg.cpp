// The event editor: showing, laying out by kind, saving, browsing, adding, deleting and searching events.
#include "ui/dialogs/CEventEditorDlg.h"

#include "core/Dates.h"
#include "core/Settings.h"
#include "framework/Application.h"
#include "framework/FrameWindow.h"
#include "platform/ProcessState.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"
#include "ui/dialogs/CEventListDlg.h"
#include "ui/dialogs/CSearchForDlg.h"
#include "ui/dialogs/CYearFinderDlg.h"

#include <QKeySequence>
#include <QShortcut>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace knot {
namespace {

using namespace editorctl;

constexpr int EditorTemplate = 103;

// Strings of the editor.
constexpr int AreYouSureQuestion = 57351;
constexpr int CantFindText = 57461;
constexpr int ReactivateQuestion = 57465;
constexpr int YearLabelText = 57441;
constexpr int TimeLabelText = 57442;
constexpr int DayLabelText = 57443;
constexpr int MonthLabelText = 57444;
constexpr int WeekLabelText = 57445;
constexpr int AgeCaption = 59401;
constexpr int DayQuestionCaption = 59402;
constexpr int SaveFailedMessage = 59420;
constexpr int AppendFailedMessage = 59421;
constexpr int RemoveFailedMessage = 59422;

constexpr const char* DeleteCaption = "Delete Event!";
constexpr const char* SearchCaption = "Search...";

// The characters a save takes from each text box.
constexpr std::size_t TextBoxRead = 78;
constexpr std::size_t PhoneBoxRead = 39;

// What a numeric column of width 8 without decimals can hold.
constexpr int ColumnLowest = -9999999;
constexpr int ColumnHighest = 99999999;

struct ProcessState {
    int editorPosition = 0;
    int lastSavedType = Annual;
    int lastFoundEvent = 0;
    SearchCriteria search;
    SearchCriteria searchBefore;
};

ProcessState& State() {
    static ProcessState state;
    return state;
}

std::string DescribeSearch(const SearchCriteria& c) {
    return "'" + c.text + "' " + std::to_string(c.month) + "/" + std::to_string(c.day);
}

const platform::ProcessStateReset editorStateReset(
    "event editor", [] { State() = ProcessState{}; },
    [] {
        const ProcessState& s = State();
        return "position " + std::to_string(s.editorPosition) + ", last saved type " + std::to_string(s.lastSavedType) +
               ", last found " + std::to_string(s.lastFoundEvent) + ", search " + DescribeSearch(s.search) +
               ", before " + DescribeSearch(s.searchBefore);
    });

// The kind buttons and the TYPE a save stores for each (the appointment button keeps a mark).
struct KindButton {
    int id;
    EventType type;
};
constexpr KindButton KindButtons[] = {
    {AnnualButton, Annual},   {MonthlyButton, Monthly},           {BiMonthlyButton, BiMonthly},
    {AppointmentButton, Appointment}, {WeeklyButton, Weekly}, {EveryOtherWeekButton, EveryOtherWeek},
    {NthDayButton, NthDayOfMonth},
};

// A TYPE value compared exactly with a kind.
bool Is(double type, EventType kind) { return type == static_cast<double>(kind); }

// The button that shows a TYPE: Appointment for 3 and 6, Annual for 0 and any other value.
int ButtonOfType(double type) {
    if (Is(type, Appointment) || Is(type, MarkedAppointment)) return AppointmentButton;
    for (const KindButton& k : KindButtons)
        if (Is(type, k.type)) return k.id;
    return AnnualButton;
}

// A whole number of a numeric column as text ("%.0f").
std::string Whole(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// A column value as an int, held within int (the table may hold any number).
int AsInt(double value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The integer that starts a text, held within what the table's number columns can store, so
// that nothing typed makes a row unwritable.
double ColumnNumber(int value) { return std::clamp(value, ColumnLowest, ColumnHighest); }

// The first maxChars characters of a UTF-8 text, and no more than maxBytes bytes, cut between
// characters.
std::string CutCharacters(std::string text, std::size_t maxChars, std::size_t maxBytes) {
    std::size_t chars = 0, at = 0, end = 0;
    while (at < text.size() && chars < maxChars) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        if (next > maxBytes) break;
        end = at = next;
        ++chars;
    }
    text.resize(end);
    return text;
}

// Leading blanks, trailing blanks, carriage returns and line feeds removed.
std::string TrimmedBothEnds(std::string_view text) { return platform::Trimmed(text, " ", " \r\n"); }

bool SameEvent(const EventRecord& a, const EventRecord& b) {
    return std::strcmp(a.NAME, b.NAME) == 0 && std::strcmp(a.ADDRESS1, b.ADDRESS1) == 0 &&
           std::strcmp(a.ADDRESS2, b.ADDRESS2) == 0 && std::strcmp(a.ADDRESS3, b.ADDRESS3) == 0 &&
           std::strcmp(a.PHONE, b.PHONE) == 0 && std::strcmp(a.EVENT, b.EVENT) == 0 && a.TYPE == b.TYPE &&
           a.DAY == b.DAY && a.MONTH == b.MONTH && a.MINUTES == b.MINUTES && a.HOURS == b.HOURS &&
           a.STARTYR == b.STARTYR;
}

}  // namespace

int EditorPosition() { return State().editorPosition; }
int LastSavedType() { return State().lastSavedType; }
int LastFoundEvent() { return State().lastFoundEvent; }
const SearchCriteria& EditorSearchCriteria() { return State().search; }

CEventEditorDlg::CEventEditorDlg(int startIndex) : fw::Dialog(EditorTemplate), startIndex_(startIndex) {
    ClearEvent(shown_);
    ClearEvent(stored_);
    notes_.reserve(NotesLimit);
    AddCommands({
        CMainFrame::HelpButtonCommand(HelpButton, EditorHelpTopic),
        {NewButton, NewButton, [this](int) { OnNewEvent(); }},
        {NextButton, NextButton, [this](int) { OnNextEvent(); }},
        {PreviousButton, PreviousButton, [this](int) { OnPreviousEvent(); }},
        {FirstButton, FirstButton, [this](int) { GoFirst(); }},
        {LastButton, LastButton, [this](int) { GoLast(); }},
        {SearchButton, SearchButton, [this](int) { OnSearch(); }},
        {SearchNextButton, SearchNextButton, [this](int) { OnSearchNext(); }},
        {DeleteButton, DeleteButton, [this](int) { OnDeleteEvent(); }},
        {AnnualButton, NthDayButton, [this](int) { OnKindChanged(); }},
        {ChooseButton, ChooseButton, [this](int) { OnChooseEvent(); }},
        {AgeButton, AgeButton, [this](int) { OnAgeButton(); }},
        {CalendarButton, CalendarButton, [this](int) { ShowCalendar(); }},
        {NotesBox, NotesBox, [this](int) { keepNotesWithinLimit(); }, platform::Notify::Change},
    });
}

CEventEditorDlg::~CEventEditorDlg() = default;

bool CEventEditorDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    nameBox_ = GetControl(NameBox);
    monthBox_ = GetControl(MonthBox);
    dayBox_ = GetControl(DayBox);
    yearBox_ = GetControl(YearBox);
    for (int id : {NameBox, EventBox, Address1Box, Address2Box, Address3Box, MonthBox, DayBox, YearBox})
        GetControl(id).SetTextLimit(static_cast<int>(TextBoxRead));
    GetControl(PhoneBox).SetTextLimit(static_cast<int>(PhoneBoxRead));
    GetControl(NotesBox).SetTextLimit(NotesBoxLimit);

    // The browsing keys of the main window's accelerators work here too.
    if (QWidget* window = Window()) {
        const std::pair<const char*, int> keys[] = {
            {"Ctrl+Home", FirstButton}, {"Alt+Home", FirstButton}, {"Ctrl+End", LastButton},
            {"Alt+End", LastButton},    {"Ctrl+PgDown", NextButton}, {"Ctrl+PgUp", PreviousButton},
        };
        for (const auto& [key, command] : keys) {
            auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), window);
            QObject::connect(shortcut, &QShortcut::activated, window, [this, id = command] { SendCommand(id); });
        }
    }

    State().editorPosition = startIndex_ > 0 ? startIndex_ + 1 : 1;
    const int count = EventCount();
    if (count == 0) {
        const int added = AppendEvent().number;
        if (added < 1) {
            State().editorPosition = 0;
            tell(res::LoadString(AppendFailedMessage));
        } else {
            State().editorPosition = added;
        }
    } else if (State().editorPosition > count) {
        State().editorPosition = 1;
    }
    CenterWindow();
    ShowEvent();
    return true;
}

void CEventEditorDlg::OnDestroy() {
    notes_.clear();
    notes_.shrink_to_fit();
    storedNotes_.clear();
    storedNotes_.shrink_to_fit();
}

void CEventEditorDlg::tell(const std::string& text) {
    platform::ShowMessage(Window(), text, MessageCaption, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

void CEventEditorDlg::tellSaveFailure(bool changesKept) {
    if (!saveFailureTold_) {
        saveFailureTold_ = true;
        tell(res::LoadString(SaveFailedMessage));
    } else if (changesKept) {
        platform::Beep(platform::BeepKind::Stop);  // the editor stays on the event once more
    }
}

void CEventEditorDlg::keepNotesWithinLimit() {
    if (cuttingNotes_) return;
    fw::Control box = GetControl(NotesBox);
    const std::string text = box.GetText();  // line ends as CR LF, as they are stored
    if (text.size() <= static_cast<std::size_t>(NotesBoxLimit)) return;
    cuttingNotes_ = true;
    std::string kept = CutCharacters(text, std::string::npos, NotesBoxLimit);
    if (!kept.empty() && kept.back() == '\r') kept.pop_back();  // never half a line end
    box.SetText(kept);
    box.SelectText(NotesBoxLimit, -1);  // the caret after the last character kept
    cuttingNotes_ = false;
}

std::string CEventEditorDlg::boxText(int id, std::size_t maxChars, std::size_t maxBytes) {
    return CutCharacters(GetControl(id).GetText(), maxChars, maxBytes);
}

void CEventEditorDlg::ShowEvent() {
    weekdayPicking_ = false;
    ClearEvent(shown_);
    notes_.clear();
    ReadEvent(EditorPosition(), shown_, &notes_);
    CopyEvent(stored_, shown_);
    storedNotes_ = notes_;

    GetControl(NameBox).SetText(shown_.NAME);
    GetControl(EventBox).SetText(shown_.EVENT);
    GetControl(Address1Box).SetText(shown_.ADDRESS1);
    GetControl(Address2Box).SetText(shown_.ADDRESS2);
    GetControl(Address3Box).SetText(shown_.ADDRESS3);
    GetControl(PhoneBox).SetText(shown_.PHONE);
    GetControl(NotesBox).SetText(notes_);

    char position[64];
    std::snprintf(position, sizeof position, "%d of %d", EditorPosition(), EventCount());
    GetControl(PositionText).SetText(position);

    for (const KindButton& k : KindButtons) GetControl(k.id).SetCheck(0);
    GetControl(ButtonOfType(shown_.TYPE)).SetCheck(1);
    ApplyKindLayout();
}

void CEventEditorDlg::ApplyKindLayout() {
    fw::Control age = GetControl(AgeButton);
    age.SetText(res::LoadString(AgeCaption));
    weekdayPicking_ = false;

    const double type = shown_.TYPE;
    std::string month, day, year;
    int dayLabel = DayLabelText, monthLabel = MonthLabelText, yearLabel = 0;
    bool ageEnabled = false;
    fw::Control* focus = &monthBox_;
    if (Is(type, Appointment) || Is(type, MarkedAppointment)) {
        month = Whole(shown_.MONTH);
        day = Whole(shown_.DAY);
        yearLabel = TimeLabelText;
        year = TimeText(AsInt(shown_.MINUTES), AsInt(shown_.HOURS));
    } else if (Is(type, Weekly)) {
        dayLabel = monthLabel = 0;
        yearLabel = DayLabelText;
        year = WeekdayName(AsInt(shown_.DAY));
        weekdayPicking_ = ageEnabled = true;
        focus = &yearBox_;
    } else if (Is(type, NthDayOfMonth)) {
        month = Whole(shown_.MONTH);
        day = Whole(shown_.MINUTES);
        dayLabel = WeekLabelText;
        yearLabel = DayLabelText;
        year = WeekdayName(AsInt(shown_.DAY));
        weekdayPicking_ = ageEnabled = true;
    } else if (Is(type, Monthly)) {
        day = Whole(shown_.DAY);
        monthLabel = 0;
        focus = &dayBox_;
    } else if (Is(type, BiMonthly)) {
        dayLabel = monthLabel = 0;
        focus = &nameBox_;
    } else if (Is(type, EveryOtherWeek)) {
        month = Whole(shown_.MONTH);
        day = Whole(shown_.DAY);
    } else {
        month = Whole(shown_.MONTH);
        day = Whole(shown_.DAY);
        yearLabel = YearLabelText;
        year = Whole(shown_.STARTYR);
        ageEnabled = true;
    }
    if (weekdayPicking_) age.SetText(res::LoadString(DayQuestionCaption));
    age.Enable(ageEnabled);
    monthBox_.SetText(month);
    dayBox_.SetText(day);
    yearBox_.SetText(year);
    GetControl(DayLabel).SetText(dayLabel ? res::LoadString(dayLabel) : std::string());
    GetControl(MonthLabel).SetText(monthLabel ? res::LoadString(monthLabel) : std::string());
    GetControl(YearLabel).SetText(yearLabel ? res::LoadString(yearLabel) : std::string());
    focus->SetFocus();
    focus->SelectText();
    UpdateEditorCaption();
}

void CEventEditorDlg::UpdateEditorCaption() {
    const double type = shown_.TYPE;
    std::string caption = "Event...";
    if (Is(type, MarkedAppointment))
        caption = EventTypeText(Appointment) + "* Event...";
    else if (!EventTypeText(type).empty())
        caption = EventTypeText(type) + " Event...";
    if (QWidget* window = Window()) window->setWindowTitle(QString::fromStdString(caption));
}

void CEventEditorDlg::OnKindChanged() {
    platform::ControlPanel* panel = Panel();
    if (panel == nullptr) return;
    const int checked = panel->checkedRadioButton(AnnualButton, NthDayButton);
    if (checked == AppointmentButton) {
        if (Is(shown_.TYPE, MarkedAppointment)) {
            const int answer = platform::ShowMessage(Window(), res::LoadString(ReactivateQuestion), DeleteCaption,
                                                     platform::MessageIcon::Question, platform::MessageButtons::YesNo);
            if (answer == platform::IdYes) shown_.TYPE = Appointment;
        } else {
            shown_.TYPE = Appointment;
        }
    } else {
        shown_.TYPE = Annual;
        for (const KindButton& k : KindButtons)
            if (k.id == checked && k.id != AppointmentButton) shown_.TYPE = k.type;
    }
    ApplyKindLayout();
}

// The six texts of the boxes, cut to their columns, and the month and day.
void CEventEditorDlg::readTextBoxes(EventRecord& event) {
    SetField(event.NAME, NameWidth, boxText(NameBox, TextBoxRead, NameWidth));
    SetField(event.EVENT, EventWidth, boxText(EventBox, TextBoxRead, EventWidth));
    SetField(event.ADDRESS1, AddressWidth, boxText(Address1Box, TextBoxRead, AddressWidth));
    SetField(event.ADDRESS2, AddressWidth, boxText(Address2Box, TextBoxRead, AddressWidth));
    SetField(event.ADDRESS3, AddressWidth, boxText(Address3Box, TextBoxRead, AddressWidth));
    SetField(event.PHONE, PhoneWidth, boxText(PhoneBox, PhoneBoxRead, PhoneWidth));
    event.MONTH = ColumnNumber(platform::LeadingNumber(boxText(MonthBox, TextBoxRead)));
    event.DAY = ColumnNumber(platform::LeadingNumber(boxText(DayBox, TextBoxRead)));
}

// TYPE by the kind button; the kinds without a month (or a start year) clear it. A marked
// appointment saved as an appointment stays marked.
void CEventEditorDlg::setKindColumns(EventRecord& event, double oldType) const {
    const int checked = Panel() ? Panel()->checkedRadioButton(AnnualButton, NthDayButton) : 0;
    switch (checked) {
    case AppointmentButton: event.TYPE = Is(oldType, MarkedAppointment) ? MarkedAppointment : Appointment; break;
    case MonthlyButton: event.TYPE = Monthly; event.MONTH = 0; break;
    case BiMonthlyButton: event.TYPE = BiMonthly; event.MONTH = 0; break;
    case WeeklyButton: event.TYPE = Weekly; event.MONTH = 0; event.STARTYR = 0; break;
    case NthDayButton: event.TYPE = NthDayOfMonth; break;
    case EveryOtherWeekButton: event.TYPE = EveryOtherWeek; break;
    default: event.TYPE = Annual; break;
    }
}

// What the year box holds for each kind: an appointment's time, the weekday of a weekly or nth
// weekday event (with the week of the month from the day box), else the start year.
void CEventEditorDlg::setYearBoxColumns(EventRecord& event) {
    std::string yearText = boxText(YearBox, TextBoxRead);
    auto weekday = [&yearText] {
        const int index = WeekdayIndex(TrimmedBothEnds(yearText));
        return index >= 0 && index <= 6 ? index : 0;
    };
    if (Is(event.TYPE, Appointment) || Is(event.TYPE, MarkedAppointment)) {
        int hour = 0, minute = 0;
        ParseTime(yearText, hour, minute);
        SetAppointmentTime(event, ColumnNumber(hour), ColumnNumber(minute));
        event.STARTYR = OccurrenceYear(AsInt(event.MONTH), AsInt(event.DAY));
    } else if (Is(event.TYPE, Weekly)) {
        event.DAY = weekday();
    } else if (Is(event.TYPE, NthDayOfMonth)) {
        event.DAY = weekday();
        const int week = platform::LeadingNumber(boxText(DayBox, TextBoxRead));
        SetNthOrdinal(event, week < 1 || week > LastWeekOrdinal ? 1 : week);
    } else if (Is(event.TYPE, EveryOtherWeek)) {
        event.STARTYR = CurrentYear();
    } else {
        event.STARTYR = ColumnNumber(platform::LeadingNumber(yearText));
    }
}

bool CEventEditorDlg::SaveShownEvent() {
    const double oldType = shown_.TYPE;
    EventRecord event;
    readTextBoxes(event);
    const NotesBuffer notes = boxText(NotesBox, std::string::npos, NotesBoxLimit);
    setKindColumns(event, oldType);
    setYearBoxColumns(event);
    State().lastSavedType = AsInt(event.TYPE);
    TrimEventTexts(event);

    CopyEvent(shown_, event);
    // No event to write to (the only one was deleted): nothing is written. A table that went
    // away or cannot be read, though, is a failed save.
    const int position = EditorPosition();
    if (position < 1) return true;
    const int count = EventCount();
    if (position > count && (count > 0 || TableExists(settings::LastDataAn.Text()))) return true;
    return writeShownEvent(position, event, notes);
}

// Writes the event at position; unchanged notes stay where they are, changed ones are stored as
// a new memo. A failed write is told once; false when something typed did not reach the table.
bool CEventEditorDlg::writeShownEvent(int position, EventRecord& event, const NotesBuffer& notes) {
    const bool notesChanged = notes != storedNotes_;
    event.NOTES = notes.empty() ? 0 : stored_.NOTES;
    const NotesBuffer none;
    // All or none: a failed write leaves the row and its notes as they were.
    if (ChangeEvent(position, event, notesChanged ? &notes : &none)) {
        CopyEvent(shown_, event);
        CopyEvent(stored_, event);
        storedNotes_ = notes;
        return true;
    }
    const bool lost = !SameEvent(event, stored_) || notes != storedNotes_;
    CopyEvent(shown_, event);
    tellSaveFailure(lost);
    return !lost;
}

void CEventEditorDlg::ClearBoxes() {
    for (int id : {NameBox, EventBox, Address1Box, Address2Box, Address3Box, PhoneBox, NotesBox, MonthBox, DayBox,
                   YearBox})
        GetControl(id).SetText("");
    for (const KindButton& k : KindButtons) GetControl(k.id).SetCheck(0);
}

void CEventEditorDlg::GoFirst() {
    if (!SaveShownEvent()) return;
    if (EditorPosition() == 1) return;
    State().editorPosition = 1;
    ShowEvent();
}

void CEventEditorDlg::GoLast() {
    if (!SaveShownEvent()) return;
    const int count = EventCount();
    if (count == EditorPosition()) return;
    State().editorPosition = count;
    ShowEvent();
}

void CEventEditorDlg::OnNextEvent() {
    if (!SaveShownEvent()) return;
    if (EditorPosition() >= EventCount()) return;
    ++State().editorPosition;
    ShowEvent();
}

void CEventEditorDlg::OnPreviousEvent() {
    if (!SaveShownEvent()) return;
    if (EditorPosition() < 2) return;
    --State().editorPosition;
    ShowEvent();
}

void CEventEditorDlg::OnNewEvent() {
    if (!SaveShownEvent()) return;
    EventRecord blank;
    ClearEvent(blank);
    // A new event marked for purging would go at the next purge before it ever came.
    const int type = LastSavedType() == MarkedAppointment ? Appointment : LastSavedType();
    blank.TYPE = type;
    const int added = AppendEvent(blank).number;
    if (added < 1) {
        // The shown event stays; a failed append is never taken for a position.
        tell(res::LoadString(AppendFailedMessage));
        return;
    }
    State().editorPosition = added;
    ClearBoxes();
    ShowEvent();
}

void CEventEditorDlg::OnDeleteEvent() {
    const int answer = platform::ShowMessage(Window(), res::LoadString(AreYouSureQuestion), DeleteCaption,
                                             platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer != platform::IdYes) return;
    const int position = EditorPosition();
    if (position >= 1 && position <= EventCount() && !RemoveEvent(position)) {
        tell(res::LoadString(RemoveFailedMessage));
        return;
    }
    const int count = EventCount();
    if (EditorPosition() > count) State().editorPosition = count;
    ShowEvent();
}

void CEventEditorDlg::OnChooseEvent() {
    if (std::optional<std::string> name = CEventListDlg(EventListMode::PickEventName).Run())
        GetControl(EventBox).SetText(*name);
    GetControl(Address1Box).SetFocus();
}

// The years typed into the Year Finder are those reached on the next occurrence of the month
// and day in the boxes: a birthday still to come this year counts to this year, one already
// past to the next. Without a real month and day, to the current year.
int CEventEditorDlg::AgeCountYear() {
    const int month = platform::LeadingNumber(boxText(MonthBox, TextBoxRead));
    const int day = platform::LeadingNumber(boxText(DayBox, TextBoxRead));
    if (month < 1 || month > 12 || day < 1 || day > 31) return CurrentYear();
    return OccurrenceYear(month, day);
}

void CEventEditorDlg::OnAgeButton() {
    if (weekdayPicking_) {
        if (std::optional<std::string> line = CEventListDlg(EventListMode::PickWeekday).Run())
            yearBox_.SetText(TrimmedBothEnds(line->size() > 2 ? line->substr(2) : std::string()));
    } else if (std::optional<int> year = CYearFinderDlg(AgeCountYear()).Run()) {
        yearBox_.SetText(std::to_string(*year));
    }
    nameBox_.SetFocus();
}

void CEventEditorDlg::OnSearch() {
    ProcessState& state = State();
    state.searchBefore = state.search;
    std::optional<SearchCriteria> typed = CSearchForDlg(state.search).Run();
    if (!typed) return;
    typed->text = TrimmedBothEnds(typed->text);
    state.search = *typed;
    if (state.search != state.searchBefore) state.lastFoundEvent = 0;
    OnSearchNext();
}

void CEventEditorDlg::OnSearchNext() {
    ProcessState& state = State();
    int found = FindEvent(state.lastFoundEvent + 1, state.search);
    if (found < 1) {
        state.lastFoundEvent = 0;
        found = FindEvent(1, state.search);
    }
    state.lastFoundEvent = found;
    if (found >= 1) {
        if (!SaveShownEvent()) return;
        state.editorPosition = found;
        ShowEvent();
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s\r\n\"%s\"\r\nMonth:\t%d\r\nDay:\t%d", res::LoadString(CantFindText).c_str(),
                  state.search.text.c_str(), state.search.month, state.search.day);
    platform::ShowMessage(Window(), text, SearchCaption, platform::MessageIcon::Exclamation,
                          platform::MessageButtons::Ok, platform::BeepKind::Question);
}

void CEventEditorDlg::ShowCalendar() {
    // The calendar is the main view's: the editor asks it as the F2 key does.
    if (fw::Application* app = fw::Application::Instance())
        if (fw::FrameWindow* frame = app->MainFrame()) frame->SendCommand(viewcmd::ViewCalendar);
}

void CEventEditorDlg::OnOK() {
    if (!SaveShownEvent()) return;
    (void)PackEventNotes();
    EndDialog(platform::IdOk);
}

}  // namespace knot
