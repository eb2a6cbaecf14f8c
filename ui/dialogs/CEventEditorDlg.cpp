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
#include "sync/SideFile.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"
#include "ui/dialogs/CEventListDlg.h"
#include "ui/dialogs/CSearchForDlg.h"
#include "ui/dialogs/CYearFinderDlg.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace knot {
namespace {

using namespace editorctl;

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
constexpr int SaveChangesQuestion = 59423;
constexpr int PackFailedMessage = 59424;

constexpr const char* DeleteCaption = "Delete Event!";
constexpr const char* SearchCaption = "Search...";
constexpr const char* SaveCaption = "Save Event!";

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

// The label string of what a date box holds; 0 for none.
int LabelOf(FormValue value) {
    switch (value) {
    case FormValue::Month: return MonthLabelText;
    case FormValue::DayOfMonth: return DayLabelText;
    case FormValue::WeekOfMonth: return WeekLabelText;
    case FormValue::StartYear: return YearLabelText;
    case FormValue::Time: return TimeLabelText;
    case FormValue::Weekday: return DayLabelText;
    case FormValue::None: break;
    }
    return 0;
}

int BoxId(FormBox box) {
    switch (box) {
    case FormBox::Month: return MonthBox;
    case FormBox::Day: return DayBox;
    case FormBox::Year: return YearBox;
    case FormBox::Name: return NameBox;
    case FormBox::None: break;
    }
    return NameBox;
}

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
    ClearEvent(stored_);
    AddCommands({
        CMainFrame::HelpButtonCommand(HelpButton, EditorHelpTopic),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, EditorHelpTopic),  // F1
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
        {MonthBox, MonthBox, [this](int id) { selectZero(id); }, platform::Notify::SetFocus},
        {DayBox, DayBox, [this](int id) { selectZero(id); }, platform::Notify::SetFocus},
        {YearBox, YearBox, [this](int id) { selectZero(id); }, platform::Notify::SetFocus},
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
        GetControl(id).SetTextLimit(static_cast<int>(FormTextRead));
    GetControl(PhoneBox).SetTextLimit(static_cast<int>(FormPhoneRead));
    GetControl(NotesBox).SetTextLimit(NotesBoxLimit);
    // The browse buttons show arrows; a screen reader and the tips say what they do.
    const std::pair<int, const char*> browse[] = {
        {FirstButton, "First Event"}, {PreviousButton, "Previous Event"},
        {NextButton, "Next Event"}, {LastButton, "Last Event"}};
    for (const auto& [id, name] : browse)
        if (QWidget* button = GetControl(id).Widget()) {
            button->setAccessibleName(QString::fromUtf8(name));
            button->setToolTip(QString::fromUtf8(name));
        }

    // The browsing keys of the main window's accelerators work here too; the Notes box takes
    // Ctrl+Home and Ctrl+End itself (before any shortcut) to move within its text.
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
    int added = 0;
    if (count == 0) {
        const AppendedEvent appended = AppendEvent();
        added = appended.number;
        if (added < 1) {
            State().editorPosition = 0;
            tell(withReason(AppendFailedMessage, appended.result));
        } else {
            State().editorPosition = added;
        }
    } else if (State().editorPosition > count) {
        State().editorPosition = 1;
    }
    CenterWindow();
    ShowEvent();
    if (added >= 1) newRow_ = added;
    return true;
}

void CEventEditorDlg::OnDestroy() {
    form_ = EventForm();
    storedNotes_.clear();
    storedNotes_.shrink_to_fit();
}

void CEventEditorDlg::tell(const std::string& text) {
    platform::ShowMessage(Window(), text, MessageCaption, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

// A message of the string table with the reason of a failed table operation in place of its %s.
std::string CEventEditorDlg::withReason(int message, const TableResult& result) {
    std::string text = res::LoadString(message);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, FailureReason(result.failure));
    return text;
}

void CEventEditorDlg::tellSaveFailure(bool changesKept, const TableResult& result) {
    if (!saveFailureTold_) {
        saveFailureTold_ = true;
        tell(withReason(SaveFailedMessage, result));
    } else if (changesKept) {
        platform::Beep(platform::BeepKind::Stop);  // the editor stays on the event once more
    }
}

void CEventEditorDlg::keepNotesWithinLimit() {
    if (cuttingNotes_) return;
    fw::Control box = GetControl(NotesBox);
    const std::string text = box.GetText();  // line ends as CR LF, as they are stored
    if (text.size() <= FormNotesLimit) return;
    cuttingNotes_ = true;
    std::string kept = CutCharacters(text, std::string::npos, FormNotesLimit);
    if (!kept.empty() && kept.back() == '\r') kept.pop_back();  // never half a line end
    box.SetText(kept);
    box.SelectText(NotesBoxLimit, -1);  // the caret after the last character kept
    cuttingNotes_ = false;
}

// A date box that holds "0" is selected whole when it takes the focus (by the keyboard or a
// click, whose caret placing comes first), so that typing replaces the 0.
void CEventEditorDlg::selectZero(int id) {
    auto* box = qobject_cast<QLineEdit*>(GetControl(id).Widget());
    if (box == nullptr) return;
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus() && box->text().trimmed() == QStringLiteral("0")) box->selectAll();
    });
}

FormTexts CEventEditorDlg::boxTexts() const {
    auto text = [this](int id) { return const_cast<CEventEditorDlg*>(this)->GetControl(id).GetText(); };
    return FormTexts{text(NameBox),     text(EventBox), text(Address1Box), text(Address2Box), text(Address3Box),
                     text(PhoneBox),    text(NotesBox), text(MonthBox),    text(DayBox),      text(YearBox)};
}

void CEventEditorDlg::ShowEvent() {
    weekdayPicking_ = false;
    newRow_ = 0;
    EventRecord read;
    NotesBuffer notes;
    ReadEvent(EditorPosition(), read, &notes);
    CopyEvent(stored_, read);
    storedNotes_ = notes;
    form_.Show(read, notes);

    const FormTexts& texts = form_.Texts();
    GetControl(NameBox).SetText(texts.name);
    GetControl(EventBox).SetText(texts.event);
    GetControl(Address1Box).SetText(texts.address1);
    GetControl(Address2Box).SetText(texts.address2);
    GetControl(Address3Box).SetText(texts.address3);
    GetControl(PhoneBox).SetText(texts.phone);
    GetControl(NotesBox).SetText(texts.notes);

    char position[64];
    std::snprintf(position, sizeof position, "%d of %d", EditorPosition(), EventCount());
    GetControl(PositionText).SetText(position);

    for (const KindButton& k : KindButtons) GetControl(k.id).SetCheck(0);
    GetControl(ButtonOfType(read.TYPE)).SetCheck(1);
    ApplyKindLayout();
}

void CEventEditorDlg::ApplyKindLayout() {
    const KindLayout& layout = form_.Layout();
    weekdayPicking_ = layout.weekdayPicking;
    fw::Control age = GetControl(AgeButton);
    age.SetText(res::LoadString(weekdayPicking_ ? DayQuestionCaption : AgeCaption));
    age.Enable(layout.ageEnabled);
    const FormTexts& texts = form_.Texts();
    monthBox_.SetText(texts.month);
    dayBox_.SetText(texts.day);
    yearBox_.SetText(texts.year);
    auto label = [](FormValue value) { return LabelOf(value) ? res::LoadString(LabelOf(value)) : std::string(); };
    GetControl(MonthLabel).SetText(label(layout.month));
    GetControl(DayLabel).SetText(label(layout.day));
    GetControl(YearLabel).SetText(label(layout.year));
    focusBox(layout.focus);
    UpdateEditorCaption();
}

void CEventEditorDlg::focusBox(FormBox box) {
    fw::Control control = GetControl(BoxId(box));
    control.SetFocus();
    control.SelectText();
}

void CEventEditorDlg::UpdateEditorCaption() {
    const double type = form_.Type();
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
    form_.SetTexts(boxTexts());
    const int checked = panel->checkedRadioButton(AnnualButton, NthDayButton);
    double type = Annual;
    if (checked == AppointmentButton) {
        type = Appointment;
        if (Is(form_.Type(), MarkedAppointment)) {
            const int answer = platform::ShowMessage(Window(), res::LoadString(ReactivateQuestion), DeleteCaption,
                                                     platform::MessageIcon::Question, platform::MessageButtons::YesNo);
            if (answer != platform::IdYes) type = MarkedAppointment;
        }
    } else {
        for (const KindButton& k : KindButtons)
            if (k.id == checked && k.id != AppointmentButton) type = k.type;
    }
    form_.ChangeKind(type);
    ApplyKindLayout();
}

bool CEventEditorDlg::SaveShownEvent() {
    form_.SetTexts(boxTexts());
    EventForm::Result made = form_.Made();
    if (made.refusal) {
        platform::ShowMessage(Window(), made.refusal.message, MessageCaption, platform::MessageIcon::Exclamation,
                              platform::MessageButtons::Ok);
        focusBox(made.refusal.box);
        return false;
    }
    State().lastSavedType = static_cast<int>(made.record.TYPE);  // one of the kinds
    // No event to write to (the only one was deleted): nothing is written. A table that went
    // away or cannot be read, though, is a failed save.
    const int position = EditorPosition();
    if (position < 1) return true;
    const int count = EventCount();
    if (position > count && (count > 0 || TableExists(settings::LastDataAn.Text()))) return true;
    const bool changed = form_.Changed();
    if (!writeShownEvent(position, made.record, made.notes)) return false;
    if (changed) newRow_ = 0;  // a new event with something in it is an event like any other
    return true;
}

// Writes the event at position; unchanged notes stay where they are, changed ones are stored as
// a new memo. A failed write is told once; false when something typed did not reach the table.
bool CEventEditorDlg::writeShownEvent(int position, EventRecord& event, const NotesBuffer& notes) {
    const bool notesChanged = notes != storedNotes_;
    event.NOTES = notes.empty() ? 0 : stored_.NOTES;
    const NotesBuffer none;
    // All or none: a failed write leaves the row and its notes as they were.
    const sync::SyncRow before = sync::MakeSyncRow(stored_, storedNotes_);
    const TableResult written = ChangeEvent(position, event, notesChanged ? &notes : &none);
    if (written) {
        // A rename or a moved date stays the same event for the folder kept in step.
        (void)sync::RecordRowEdit(EventsListPath(EventsList::Current), before, sync::MakeSyncRow(event, notes));
        CopyEvent(stored_, event);
        storedNotes_ = notes;
        form_.Saved(event, notes);
        return true;
    }
    const bool lost = !SameEvent(event, stored_) || notes != storedNotes_;
    tellSaveFailure(lost, written);
    return !lost;
}

void CEventEditorDlg::ClearBoxes() {
    for (int id : {NameBox, EventBox, Address1Box, Address2Box, Address3Box, PhoneBox, NotesBox, MonthBox, DayBox,
                   YearBox})
        GetControl(id).SetText("");
    for (const KindButton& k : KindButtons) GetControl(k.id).SetCheck(0);
}

bool CEventEditorDlg::untouchedNewEvent() {
    form_.SetTexts(boxTexts());
    return newRow_ >= 1 && newRow_ == EditorPosition() && !form_.Changed();
}

bool CEventEditorDlg::moveTo(int target, bool refreshSame) {
    const int position = EditorPosition();
    if (target != position && untouchedNewEvent() && removeNewEvent()) {
        if (target > position) --target;
    } else {
        if (!SaveShownEvent()) return false;
        if (target == position && !refreshSame) return true;  // written; the form stays as it is
    }
    State().editorPosition = target;
    ShowEvent();
    return true;
}

void CEventEditorDlg::GoFirst() { moveTo(1); }

void CEventEditorDlg::GoLast() {
    // The last event as it is once the shown one is left (an untouched new one goes).
    const int position = EditorPosition();
    const int count = EventCount();
    if (count != position && untouchedNewEvent() && removeNewEvent()) {
        State().editorPosition = EventCount();
        ShowEvent();
        return;
    }
    if (!SaveShownEvent()) return;
    const int last = EventCount();
    if (last == EditorPosition()) return;
    State().editorPosition = last;
    ShowEvent();
}

void CEventEditorDlg::OnNextEvent() {
    const int position = EditorPosition();
    moveTo(position < EventCount() ? position + 1 : position);
}

void CEventEditorDlg::OnPreviousEvent() {
    const int position = EditorPosition();
    moveTo(position >= 2 ? position - 1 : position);
}

void CEventEditorDlg::OnNewEvent() {
    // An untouched new event is already what New makes.
    if (untouchedNewEvent()) {
        ApplyKindLayout();
        return;
    }
    if (!SaveShownEvent()) return;
    EventRecord blank;
    ClearEvent(blank);
    // A new event marked for purging would go at the next purge before it ever came.
    const int type = LastSavedType() == MarkedAppointment ? Appointment : LastSavedType();
    blank.TYPE = type;
    const AppendedEvent appended = AppendEvent(blank);
    const int added = appended.number;
    if (added < 1) {
        // The shown event stays; a failed append is never taken for a position.
        tell(withReason(AppendFailedMessage, appended.result));
        return;
    }
    State().editorPosition = added;
    ClearBoxes();
    ShowEvent();
    newRow_ = added;
}

void CEventEditorDlg::OnDeleteEvent() {
    const int answer = platform::ShowMessage(Window(), res::LoadString(AreYouSureQuestion), DeleteCaption,
                                             platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer != platform::IdYes) return;
    const int position = EditorPosition();
    if (position >= 1 && position <= EventCount()) {
        if (const TableResult removed = RemoveEvent(position); !removed) {
            tell(withReason(RemoveFailedMessage, removed));
            return;
        }
    }
    const int count = EventCount();
    if (EditorPosition() > count) State().editorPosition = count;
    ShowEvent();
}

void CEventEditorDlg::OnChooseEvent() {
    // OK without a chosen name, like Cancel, keeps what the Event box holds.
    std::optional<std::string> name = CEventListDlg(EventListMode::PickEventName).Run();
    if (name && !name->empty()) GetControl(EventBox).SetText(*name);
    GetControl(Address1Box).SetFocus();
}

// The years typed into the Year Finder are those reached on the next occurrence of the month
// and day in the boxes: a birthday still to come this year counts to this year, one already
// past to the next. Without a real month and day, to the current year.
int CEventEditorDlg::AgeCountYear() {
    const int month = FormNumber(GetControl(MonthBox).GetText());
    const int day = FormNumber(GetControl(DayBox).GetText());
    if (month < 1 || month > 12 || day < 1 || day > 31) return CurrentYear();
    return OccurrenceYear(month, day);
}

void CEventEditorDlg::OnAgeButton() {
    if (weekdayPicking_) {
        // OK without a chosen weekday, like Cancel, keeps the weekday shown.
        std::optional<std::string> line = CEventListDlg(EventListMode::PickWeekday).Run();
        const std::string weekday = line ? platform::TrimmedText(line->size() > 2 ? line->substr(2) : std::string()) : "";
        if (!weekday.empty()) yearBox_.SetText(weekday);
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
    typed->text = platform::TrimmedText(typed->text);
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
        // An untouched new event that goes moves the found one up with the rows after it.
        if (moveTo(found, true)) state.lastFoundEvent = EditorPosition();
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s\r\n\"%s\"\r\nMonth:\t%d\r\nDay:\t%d", res::LoadString(CantFindText).c_str(),
                  state.search.text.c_str(), state.search.month, state.search.day);
    platform::ShowMessage(Window(), text, SearchCaption, platform::MessageIcon::Exclamation,
                          platform::MessageButtons::Ok, platform::BeepKind::Question);
}

void CEventEditorDlg::ShowCalendar() {
    // The calendar is the main view's; it marks the shown event as the form has it now, typed
    // and not yet saved, in place of the row as stored.
    fw::Application* app = fw::Application::Instance();
    fw::FrameWindow* frame = app ? app->MainFrame() : nullptr;
    if (!frame) return;
    auto* view = dynamic_cast<CMainView*>(frame->GetActiveView());
    if (!view) {
        frame->SendCommand(viewcmd::ViewCalendar);
        return;
    }
    form_.SetTexts(boxTexts());
    EventForm::Result made = form_.Made();
    std::optional<EventRecord> shown;
    if (!made.refusal) shown = made.record;
    view->ShowCalendarWithForm(EditorPosition(), shown);
}

bool CEventEditorDlg::packNotes() {
    const TableResult packed = PackEventNotes();
    if (packed) return true;
    tell(withReason(PackFailedMessage, packed));
    return false;
}

bool CEventEditorDlg::removeNewEvent() {
    // A blank row that cannot be removed stays (nothing typed is lost); the next New or a
    // delete can take it.
    return static_cast<bool>(RemoveEvent(EditorPosition()));
}

void CEventEditorDlg::OnOK() {
    if (untouchedNewEvent()) {
        removeNewEvent();
    } else if (!SaveShownEvent()) {
        return;
    }
    if (!packNotes()) return;
    EndDialog(platform::IdOk);
}

void CEventEditorDlg::OnCancel() {
    if (untouchedNewEvent()) {
        removeNewEvent();
        EndDialog(platform::IdCancel);
        return;
    }
    if (form_.Changed()) {
        const int answer = platform::ShowMessage(Window(), res::LoadString(SaveChangesQuestion), SaveCaption,
                                                 platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel);
        if (answer == platform::IdYes) {
            OnOK();
            return;
        }
        if (answer != platform::IdNo) return;  // Cancel: back to the form
        // No: what was typed goes; a new event that was never saved goes with it.
        if (newRow_ >= 1 && newRow_ == EditorPosition()) removeNewEvent();
    }
    EndDialog(platform::IdCancel);
}

}  // namespace knot
