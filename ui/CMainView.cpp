// The main view: builds and draws the list, shows the header and quotation lines, dispatches the commands.
#include "ui/CMainView.h"
#include "core/Settings.h"

#include "core/Dates.h"
#include "core/HeaderLine.h"
#include "core/Wording.h"
#include "exchange/LocalZone.h"
#include "exchange/VCardImport.h"
#include "framework/FrameWindow.h"
#include "platform/windowing/FileDialogs.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"
#include "storage/Purge.h"
#include "storage/Quotations.h"
#include "sync/SyncRound.h"
#include "ui/CKnotApp.h"
#include "ui/CMainFrame.h"
#include "ui/Printing.h"
#include "ui/SelectedLine.h"
#include "ui/dialogs/CSortEventsDlg.h"
#include "ui/dialogs/CEventDetailDlg.h"
#include "ui/dialogs/CMissedAppointmentsDlg.h"
#include "ui/dialogs/CPreferencesDlg.h"
#include "ui/dialogs/CCalendarDlg.h"
#include "ui/dialogs/CLoadEventsListDlg.h"
#include "ui/dialogs/CDayToViewDlg.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace knot {
namespace {

// Messages of this view.
constexpr int NewEventsFileMessage = 57346;
constexpr int EventsFileNotMadeMessage = 57491;
constexpr int PleaseWaitMessage = 57349;
constexpr int NoQuotesMessage = 57462;
constexpr int SortQuestion = 1028;
constexpr int PurgedMessage = 57466;
constexpr const char* PurgeCaption = "Appointment Purge...";
constexpr int PurgeArchiveFailure = 57493;
constexpr int PurgeEventsFailure = 57494;

// What a failed purge tells: the rows that stay, the file that could not be written and why.
std::string PurgeFailureText(const PurgeOutcome& purge) {
    const bool archive = !purge.archive.ok();
    std::string text = res::LoadString(archive ? PurgeArchiveFailure : PurgeEventsFailure);
    const std::string file = archive ? purge.archiveName : CurrentListName() + ".DBF";
    const TableFailure failure = archive ? purge.archive.failure : purge.events.failure;
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%n", std::to_string(purge.kept)},
                                      {"%f", file}, {"%r", std::string(FailureReason(failure))}})
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// The colour of a heading line; invalid for the lines drawn in the current colour.
QColor HeadingColour(int code) {
    switch (code) {
    case NothingTodayHeading:
    case NothingComingHeading:
    case ViewingArchiveLine:
    case ViewingHolidaysLine: return Red;
    case TodayHeading:
    case ComingHeading: return Blue;
    default: return QColor();
    }
}

void Tell(QWidget* owner, const std::string& text) {
    platform::ShowMessage(owner, text, MessageCaption, platform::MessageIcon::Stop,
                          platform::MessageButtons::Ok, platform::BeepKind::Exclamation);
}

}  // namespace

CMainView::CMainView() : fw::FormView(MainViewTemplate) {
    quoteNumber_ = QuoteNumber();
    {
        fw::Bitmap scratch;
        scratch.CreateColor(1, 1);
        fw::DeviceContext dc(scratch);  // a new context draws with the system font
        systemFontHeight_ = dc.GetTextMetrics().height;
    }
    LoadPictures();
    ReleaseMissedAppointments();
    SetMissedOffered(false);
    dateSeparator_ = DateSeparator();

    using platform::Notify;
    AddCommands({
        {EventListControl, EventListControl, [this](int) { OnShowEvent(); }, Notify::DoubleClick},
        {viewcmd::ShowEvent, viewcmd::ShowEvent, [this](int) { OnShowEvent(); }},
        {viewcmd::ViewDifferentDay, viewcmd::ViewDifferentDay, [this](int) { OnViewDifferentDay(); }},
        {viewcmd::SortEvents, viewcmd::SortEvents, [this](int) { OnSortEvents(); }},
        {viewcmd::EditEvents, viewcmd::EditEvents, [this](int) { OnEditEvents(); }},
        {viewcmd::Preferences, viewcmd::Preferences, [this](int) { OnPreferences(); }},
        {viewcmd::PrintList, viewcmd::PrintList, [this](int) { PrintList(); }},
        {viewcmd::OpenEventsList, viewcmd::OpenEventsList, [this](int) { OnOpenEventsList(); }},
        {viewcmd::ImportAddressBook, viewcmd::ImportAddressBook, [this](int) { OnImportAddressBook(); }},
        {viewcmd::SyncNow, viewcmd::SyncNow, [this](int) { SyncWithFolder(true); }},
        {viewcmd::ViewCalendar, viewcmd::ViewCalendar, [this](int) { OnViewCalendar(); }},
        {appcmd::StartupActions, appcmd::StartupActions, [this](int) { StartupActions(); }},
        {appcmd::ShowQuotation, appcmd::ShowQuotation, [this](int) { ShowQuotation(); }},
        {appcmd::ClearQuotation, appcmd::ClearQuotation, [this](int) { ClearQuotation(); }},
        {appcmd::RefreshHeader, appcmd::RefreshHeader, [this](int) { RefreshHeader(); }},
    });
}

CMainView::~CMainView() {
    // The end of the run, in this order: the purge and its report, the next quotation, the date
    // of this run, the pictures.
    const PurgeOutcome purge = PurgeAppointments();
    if (purge.purged > 0 && settings::PurgeWarn.IsOne()) {
        const std::string text = std::to_string(purge.purged) + " " + res::LoadString(PurgedMessage);
        platform::ShowMessage(nullptr, text, PurgeCaption, platform::MessageIcon::Exclamation,
                              platform::MessageButtons::Ok, platform::BeepKind::Question);
    }
    if (purge.failed()) platform::ShowMessage(nullptr, PurgeFailureText(purge), PurgeCaption);
    // After the purge, so its appointments are marked archived in the folder's side file.
    SyncWithFolder(false, true);
    AdvanceQuote(quoteNumber_);
    settings::LstMo.Write(CurrentMonth());
    settings::LstDa.Write(CurrentDay());
    settings::LstYe.Write(CurrentYear());
    pictures_.Release();
}

void CMainView::LoadPictures() {
    const std::string size = settings::PicSz.Text();
    pictures_.Load(size != "0");
}

TransparentBitmap& CMainView::PictureFor(int code) { return pictures_.For(code); }

QWidget* CMainView::messageOwner() {
    if (QWidget* frame = GetParentFrame()) return frame;
    return this;
}

void CMainView::DoDataExchange(fw::DataExchange& dx) {
    fw::FormView::DoDataExchange(dx);
    listBox_ = GetControl(EventListControl);
    quotation_ = GetControl(QuotationControl);
}

void CMainView::OnInitialUpdate() {
    // The form has no caption and the list no label: a screen reader names the list this way.
    if (QWidget* list = GetControl(EventListControl).Widget()) list->setAccessibleName(QStringLiteral("Events"));
    if (fw::FrameWindow* frame = GetParentFrame()) {
        frame->RecalcLayout();
        // The frame is made to fit the form exactly (it may grow or shrink); a second fit that
        // may only shrink would change nothing after it.
        ResizeParentToFit(false);
        // Centred when it first comes up; a later new document leaves it where it is.
        if (!frame->isVisible()) frame->CenterOnScreen();
    }
    fw::FormView::OnInitialUpdate();  // binds the controls
    Invalidate();

    switch (EnsureEventsFile()) {
    case EventsFileState::Existed: break;
    case EventsFileState::Created:
        if (!missingListReported_) Tell(messageOwner(), res::LoadString(NewEventsFileMessage));
        missingListReported_ = true;
        // A memo file found without its table was moved aside: where it went.
        if (!EventsFileNotice().empty()) Tell(messageOwner(), EventsFileNotice() + ".");
        break;
    case EventsFileState::NotCreated:
        // A table that could not be made is never announced as new.
        Tell(messageOwner(), res::LoadString(EventsFileNotMadeMessage));
        if (!EventsFileNotice().empty()) Tell(messageOwner(), EventsFileNotice() + ".");
        break;
    case EventsFileState::Refused:
    case EventsFileState::Damaged:
    case EventsFileState::NoProgramDirectory:
        // The table is left as it is; the list shows no events from it.
        Tell(messageOwner(), EventsFileNotice() + ".");
        break;
    }
    SetViewedDayToToday();
    BuildComingList();
    if (!QuotesFileExists()) {
        Tell(messageOwner(), res::LoadString(NoQuotesMessage));
        SetQuotesOn(false);
    }
    if (QuotesOn()) ShowQuotation();
    SyncWithFolder(false);
}

void CMainView::SyncWithFolder(bool tellSummary, bool atEnd) {
    std::string dir = settings::SyncDir.Text();
    if (fw::FrameWindow* frame = atEnd ? nullptr : GetParentFrame()) frame->EnableMenuItem(viewcmd::SyncNow, !dir.empty());
    // The archive and the holiday list, when one is opened as the list, are not the events kept in step.
    if (dir.empty() || ListModeOf(knot::CurrentListName()) != ListMode::Events) return;
    if (dir == "~" || dir.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        dir = std::string(home ? home : "") + dir.substr(1);
    }
    QWidget* owner = atEnd ? nullptr : messageOwner();
    const sync::SyncResult round = sync::SyncRound(dir, LocalZoneName());
    std::string text;
    for (std::size_t i = 0; i < round.lines.size() && i < 10; ++i) text += (i ? "\n" : "") + round.lines[i];
    if (round.lines.size() > 10) text += "\n...";
    if (!round.ok) {
        Tell(owner, "Sync with " + dir + ": " + round.error + "." + (text.empty() ? "" : "\n" + text));
    } else if (tellSummary || !text.empty()) {
        platform::ShowMessage(owner, sync::SyncSummary(round.counts) + "." + (text.empty() ? "" : "\n" + text),
                              "Sync Now", platform::MessageIcon::Information);
    }
    const sync::SyncCounts& c = round.counts;
    if (!atEnd && c.rowsChanged + c.added + c.rowsRemoved > 0) BuildComingList();
}

void CMainView::BuildComingList() {
    if (!listBox_.IsValid()) listBox_ = GetControl(EventListControl);
    if (!quotation_.IsValid()) quotation_ = GetControl(QuotationControl);
    fw::FrameWindow* frame = GetParentFrame();

    const bool otherList = ListModeOf(knot::CurrentListName()) != ListMode::Events;
    listBox_.ResetContent();
    if (!otherList) {
        GetControl(HeaderLineControl).SetText("");
        quotation_.SetText(res::LoadString(PleaseWaitMessage));
        for (int id : {HeaderLineControl, QuotationControl})
            if (QWidget* w = GetControl(id).Widget(); w && w->isVisible()) w->repaint();
    }

    TableEventRows rows;
    const BuildResult result = knot::BuildComingList(rows);
    SetSoundEnabled(result.soundEnabled);  // each build reads SoundOn afresh
    list_ = result.list;
    const int lines = LineCount();
    // The lines are drawn, not stored as text: a screen reader reads each as --list prints it,
    // worded from the rows the build read.
    for (int i = 0; i < lines; ++i) {
        listBox_.AddString("", i);
        listBox_.SetItemAccessibleText(i, ListedLineText(rows, list_[i], result.daysAhead));
    }

    if (result.mode != ListMode::Events) {
        if (frame) frame->PostCommand(framecmd::StatusRefresh);
        return;
    }
    if (result.selection >= 0 && result.selection < lines) listBox_.SetCurSel(result.selection);
    RefreshHeader();
    if (result.occurrencesLost) Tell(messageOwner(), TooManyEventsText(result.daysAhead));
    if (frame) frame->PostCommand(framecmd::StatusRefresh);
    if (QuotesOn())
        ShowQuotation();
    else
        ClearQuotation();
    // The layout follows the new contents.
    updateGeometry();
    Invalidate();
}

void CMainView::RefreshHeader() {
    GetControl(HeaderLineControl).SetText(HeaderLineText(ViewedWeekday(), dateSeparator_));
}

void CMainView::ShowQuotation() {
    const std::string quote = ReadQuote(quoteNumber_);
    fw::Control line = GetControl(QuotationControl);
    line.SetText(quote);
    // The whole quotation on its one line, clear of the window's edges by a character each side:
    // a long one in a smaller size of the form's font.
    QWidget* label = line.Widget();
    if (!label) return;
    QFont font = Panel() ? Panel()->templateFont() : label->font();
    const QString text = QString::fromStdString(quote);
    const int room = label->width() - 2 * QFontMetrics(font).averageCharWidth();
    while (QFontMetrics(font).horizontalAdvance(text) > room) {
        if (font.pixelSize() > 7)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pixelSize() <= 0 && font.pointSizeF() > 5.5)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
    }
    label->setFont(font);
}

void CMainView::ClearQuotation() { GetControl(QuotationControl).SetText(""); }

int CMainView::OnMeasureItem(int controlId) {
    if (controlId != EventListControl) return fw::FormView::OnMeasureItem(controlId);
    return std::max(systemFontHeight_, PictureFor(DefaultPicture).Height());
}

void CMainView::OnDrawItem(fw::DrawItemInfo& item) {
    if (item.controlId != EventListControl) {
        fw::FormView::OnDrawItem(item);
        return;
    }
    if (item.dc == nullptr) return;
    switch (item.action) {
    case platform::DrawAction::Entire: drawWholeLine(item); break;
    case platform::DrawAction::Select: item.dc->InvertRect(item.rect); break;
    case platform::DrawAction::Focus: item.dc->DrawFocusRect(item.rect); break;
    }
}

void CMainView::drawWholeLine(fw::DrawItemInfo& item) {
    fw::DeviceContext& dc = *item.dc;
    const QRect& rect = item.rect;
    const bool inList = item.itemIndex >= 0 && item.itemIndex < ComingListSize;
    const ListItem line = inList ? list_[item.itemIndex] : ListItem{};
    const int code = line.code;

    dc.DrawTextInRect(rect.left(), rect.top(), rect, "", true, false);

    DirectEventRows rows;  // only the row of this line is read
    if (!IsEventLine(line)) {
        // A heading, the blank line, or a line past the list (drawn blank).
        const std::string text = ListedLineText(rows, line, settings::DaysAhead.Number());
        const QColor colour = HeadingColour(code);
        if (colour.isValid()) dc.SetTextColor(colour);
        dc.DrawText(text, rect, fw::TextCenter | fw::TextVCenter | fw::TextSingleLine);
        dc.SetTextColor(Qt::black);
    } else {
        EventRecord record;
        const bool read = ReadLineRecord(rows, line, record);
        const std::string text = ListLineText(record, line);
        TransparentBitmap& picture = PictureFor(read ? LinePictureCode(line, text) : DefaultPicture);
        picture.DrawTransparent(dc, rect.left(), rect.top());
        dc.SetBkMode(fw::BackgroundMode::Opaque);
        dc.SetClipRect(rect);
        dc.DrawTextAt(rect.left() + picture.Width() + 2, rect.top(), text);
        dc.SetClipRect(std::nullopt);
    }

    if (item.selected) dc.InvertRect(rect);
    if (item.focused) dc.DrawFocusRect(rect);
}

bool CMainView::SelectEventRow(int code) {
    if (ListModeOf(knot::CurrentListName()) != ListMode::Events) return false;
    for (int i = 0; i < LineCount(); ++i) {
        if (IsEventLine(list_[i]) && !list_[i].fromHoliday && list_[i].code == code) {
            listBox_.SetCurSel(i);
            return true;
        }
    }
    return false;
}

const ListItem* CMainView::selectedEventLine() const {
    const int sel = listBox_.GetCurSel();
    if (sel < 0 || sel >= LineCount()) return nullptr;
    const ListItem& line = list_[sel];
    return IsEventLine(line) ? &line : nullptr;
}

int CMainView::EditorStart() const {
    const ListItem* line = selectedEventLine();
    if (line == nullptr || line->fromHoliday) return 0;
    return line->code;
}

void CMainView::OnShowEvent() {
    const ListItem* line = selectedEventLine();
    if (line == nullptr) return;
    SetSelectedLine({line->code, line->month, line->day, line->fromHoliday, line->year});
    CEventDetailDlg detail;
    detail.DoModal();
}

void CMainView::OnViewDifferentDay() {
    const std::optional<MonthDay> day = CDayToViewDlg().Run();
    if (!day) return;
    // A month or day that is no date is taken as the nearest real one (SetViewedDay).
    SetViewedDay(day->month, day->day);
    BuildComingList();
}

void CMainView::OnSortEvents() {
    const int answer = platform::ShowMessage(messageOwner(), res::LoadString(SortQuestion),
                                             "Physically Sort Events List...", platform::MessageIcon::Question,
                                             platform::MessageButtons::YesNo);
    if (answer != platform::IdYes) return;
    CSortEventsDlg sort;
    sort.DoModal();
    BuildComingList();  // the lines refer to rows by number, whatever the sort did
    SyncWithFolder(false);
}

void CMainView::OnEditEvents() {
    const int start = EditorStart();
    if (!ViewedDayIsToday()) SetViewedDayToToday();
    // Whatever the editor returns, the list is rebuilt: its lines refer to rows by number.
    CEventEditorDlg(start).DoModal();
    BuildComingList();
    // The editor's saves and deletes, once it is closed: a round while it is open could move
    // the rows its position counts.
    SyncWithFolder(false);
    PlayDaySound(TodayHasEvents());
}

void CMainView::OnPreferences() {
    if (!CPreferencesDlg(messageOwner()).Run()) return;
    if (!QuotesFileExists() && QuotesOn()) {
        Tell(messageOwner(), res::LoadString(NoQuotesMessage));
        SetQuotesOn(false);
    }
    dateSeparator_ = DateSeparator();
    if (fw::FrameWindow* frame = GetParentFrame()) frame->EnableMenuItem(viewcmd::SyncNow, !settings::SyncDir.Text().empty());
    // "Big Pictures" takes effect at once: the other set of pictures, and lines of its height.
    if ((settings::PicSz.Text() != "0") != pictures_.IsLarge()) {
        pictures_.Release();
        LoadPictures();
        if (platform::ControlPanel* panel = Panel()) panel->remeasureItems(EventListControl);
    }
    BuildComingList();
    PlayDaySound(TodayHasEvents());
}

void CMainView::OnOpenEventsList() {
    const std::optional<std::string> chosen = CLoadEventsListDlg().Run();
    if (!chosen) return;
    // Only a name with the extension in capitals, as the chooser lists it, is a version-3 file.
    if (chosen->find(".KNT") != std::string::npos) ImportChosenFile(messageOwner(), *chosen);
    settings::LastDataAn.Write(BaseNameOf(*chosen));
    OnInitialUpdate();
    PlayDaySound(TodayHasEvents());
}

void CMainView::OnImportAddressBook() {
    const char* home = std::getenv("HOME");
    const std::optional<std::string> path = platform::AskOpenFileName(
        messageOwner(), ImportAddressBookCaption, home ? home : "", "Address books (*.vcf *.VCF *.vcard);;All files (*)");
    if (!path) return;
    const AddressBookReading reading = ReadAddressBookFile(*path);
    const std::string file = std::filesystem::path(*path).filename().string();
    if (!reading.error.empty()) {
        Tell(messageOwner(), file + ": " + reading.error + "; nothing was imported.");
        return;
    }
    const ImportOutcome outcome = AddNewEvents(reading.events);
    if (!outcome.error.empty()) {
        Tell(messageOwner(), file + ": " + outcome.error + ".");
    } else {
        std::string text = AddressBookSummary(reading, outcome, CurrentListName()) + ".";
        for (std::size_t i = 0; i < reading.lines.size() && i < 10; ++i) text += "\n" + reading.lines[i];
        if (reading.lines.size() > 10) text += "\n...";
        platform::ShowMessage(messageOwner(), text, ImportSummaryCaption, platform::MessageIcon::Information);
    }
    BuildComingList();
}

void CMainView::PrintList() {
    PrintRequest request;
    InitPrintRequest(request, this);
    request.setup.documentName = ListJobName;
    const std::unique_ptr<platform::PrintJob> job = RunPrintRequest(request);
    if (!job) return;
    // The texts come from one pass over the tables before the first page (not a table opened
    // for every line of every copy), and the tables are closed again while the pages print.
    const int count = LinesToPrint(LineCount(), TodayCount());
    std::vector<std::string> texts;
    {
        TableEventRows rows;
        for (int i = 0; i < count; ++i) texts.push_back(GetPrintLine(rows, i));
    }
    ReportPrintOutcome(messageOwner(), PrintListPages(*job, count, [&texts](int i) { return texts[i]; }), *job);
}

std::string CMainView::GetPrintLine(EventRows& rows, int index) {
    if (index < 0 || index >= ComingListSize) return {};
    return PrintLineText(rows, list_[index]);
}

void CMainView::OnViewCalendar() {
    // Asked from a dialog over the list, the days are marked as the table now is, with what the
    // dialog wrote since the list was built.
    if (QApplication::activeModalWidget()) BuildComingList();
    CCalendarDlg().DoModal();
}

namespace {

// The current events rows with one row as the editor's form has it, read only: the build over
// them writes nothing back (no marking, no roll-over) and only fills the calendar's day map.
class FormOverlayRows : public EventRows {
public:
    FormOverlayRows(EventRows& table, int row, const std::optional<EventRecord>& shown)
        : table_(table), row_(row), shown_(shown) {}
    int EventCount() override { return table_.EventCount(); }
    bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) override {
        if (n != row_) return table_.ReadEvent(n, record, notes);
        if (!shown_) {
            ClearEvent(record);
            return false;
        }
        CopyEvent(record, *shown_);
        return true;
    }
    int WriteEvent(int, EventRecord&, const NotesBuffer*) override { return 0; }
    int HolidayCount() override { return table_.HolidayCount(); }
    bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) override {
        return table_.ReadHoliday(n, record, notes);
    }
    std::string CurrentListName() override { return table_.CurrentListName(); }
    bool RowsWritable() override { return false; }
    void EndPass() override { table_.EndPass(); }

private:
    EventRows& table_;
    int row_;
    const std::optional<EventRecord>& shown_;
};

}  // namespace

void CMainView::ShowCalendarWithForm(int row, const std::optional<EventRecord>& shown) {
    {
        TableEventRows table;
        FormOverlayRows rows(table, row, shown);
        knot::BuildComingList(rows);
    }
    CCalendarDlg().DoModal();
    // The list, and the values each build records, are the table's again.
    BuildComingList();
}

void CMainView::StartupActions() {
    PlayDaySound(TodayHasEvents());
    if (!MissedOffered() && !MissedAppointments().empty()) {
        CMissedAppointmentsDlg(MissedAppointments(), messageOwner()).DoModal();
        ReleaseMissedAppointments();
    }
    SetMissedOffered(true);
}

}  // namespace knot
