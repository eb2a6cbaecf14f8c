// The events-list chooser (template 111): the listed files, the name box and the confirmed name.
#include "ui/dialogs/CLoadEventsListDlg.h"

#include "core/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/windowing/MessageBoxes.h"
#include "storage/EventsFiles.h"
#include "storage/OldEventsImport.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"

#include <cstdio>

namespace knot {
namespace {

// The extensions listed, in this order: events tables, then version-3 files.
constexpr std::string_view ListedExtensions[] = {"DBF", "KNT"};

// The messages of an import.
constexpr const char* AddToExistingQuestion = "Add to existing Data Base?";
constexpr const char* ImportCaption = "Import KNT File...";
constexpr const char* ReportCaption = "Convert from v3...";

}  // namespace

// The directory goes first and the blanks after it, so blanks that stood behind a separator are
// trimmed too: "lists/ old.KNT " becomes " old.KNT " and then "old.KNT".
std::string ChosenListNameOf(std::string_view text) {
    text = platform::TrimView(platform::FileNameOf(text));
    // The search also finds nothing in an empty text, so an empty or blank box gives the empty
    // name just as ".." does.
    if (text.find_first_not_of('.') == std::string_view::npos) return {};
    return std::string(text);
}

// size() counts bytes, and the extension is not part of the count. OnOK and ListedFileName both
// ask here, so a listed name and a typed one meet the same limit.
bool ListNameFits(std::string_view chosen) { return BaseNameOf(chosen).size() <= settings::LastDataAn.length; }

std::string ListNameTooLongText() {
    return "The name of an events list can have at most " + std::to_string(settings::LastDataAn.length) +
           " characters before its extension.";
}

std::string ListedFileName(std::string_view fileName) {
    // KNOTQ is looked for anywhere in the name, so "myknotq2.dbf" is left out as well.
    if (platform::UpperAscii(fileName).find("KNOTQ") != std::string::npos || !ListNameFits(fileName)) return {};
    std::string listed(fileName);
    const std::size_t dot = listed.rfind('.');
    // Only the part from the last dot is replaced, dot included: "My.list.knt" becomes
    // "My.list.KNT". The rest keeps its case, and a name without a dot stays as it is.
    if (dot != std::string::npos) listed.replace(dot, std::string::npos, platform::UpperAscii(fileName.substr(dot)));
    return listed;
}

std::string ConversionReportText(const OldImportOutcome& outcome, std::string_view file, std::string_view list) {
    const std::string f(file), l(list);
    // The switch has no default, so a new OldImportStop needs a case of its own here. Without one
    // it would reach the empty text at the end, which ImportChosenFile treats as nothing to
    // report.
    switch (outcome.stop) {
    case OldImportStop::None: return std::to_string(outcome.imported) + " Events Converted!";
    case OldImportStop::Declined: return {};
    case OldImportStop::NoTable:
        return "Error: nothing converted.  The events list " + l + " could not be made in the program's directory "
               "(it may be read-only, or the disk may be full).";
    case OldImportStop::NoFile: return "Error: nothing converted.  " + f + " is not in the program's directory.";
    case OldImportStop::OwnFiles:
        return "Error: nothing converted.  " + f + " is the events list " + l + " itself, not a version-3 file.";
    case OldImportStop::Unreadable: return "Error: nothing converted.  " + f + " cannot be read.";
    case OldImportStop::Empty: return "Error: nothing converted.  " + f + " holds no events.";
    // This is the one case that reads outcome.table, whose failure gives the reason in the middle
    // of the sentence.
    case OldImportStop::TableFailed:
        return "Error: nothing converted.  The events list " + l + " cannot be written: " +
               std::string(FailureReason(outcome.table.failure)) + ".  It is as it was.";
    }
    return {};
}

int ImportChosenFile(QWidget* owner, const std::string& chosen) {
    using platform::MessageButtons;
    using platform::MessageIcon;
    const OldImportOutcome outcome = ImportOldEvents(chosen, [owner] {
        // Any answer other than Yes counts as a refusal to add.
        return platform::ShowMessage(owner, AddToExistingQuestion, ImportCaption, MessageIcon::Exclamation,
                                     MessageButtons::YesNo) == platform::IdYes;
    });
    const std::string file(platform::FileNameOf(chosen));
    // The list's name is made from the chosen one: "old.KNT" is reported as the file "old.KNT" and
    // the list "old.DBF".
    const std::string report = ConversionReportText(outcome, file, BaseNameOf(chosen) + ".DBF");
    // A declined import has an empty report, so the user who has just said No sees no second box.
    if (!report.empty())
        platform::ShowMessage(owner, report, ReportCaption,
                              outcome.stop == OldImportStop::None ? MessageIcon::Exclamation : MessageIcon::Stop,
                              MessageButtons::Ok, platform::BeepKind::Question);
    return outcome.imported;
}

CLoadEventsListDlg::CLoadEventsListDlg(QWidget* owner) : fw::ResultDialog<std::string>(LoadEventsListTemplate, owner) {
    using platform::Notify;
    // The list control has three entries that differ only in their notification. Each ends in
    // takeSelection, and the double click goes on to OnOK.
    AddCommands({
        {loadlistctl::FileList, loadlistctl::FileList, [this](int) { OnSelectionChange(); }, Notify::SelChange},
        {loadlistctl::FileList, loadlistctl::FileList, [this](int) { OnDoubleClick(); }, Notify::DoubleClick},
        {loadlistctl::FileList, loadlistctl::FileList, [this](int) { OnListKillFocus(); }, Notify::KillFocus},
        CMainFrame::HelpButtonCommand(loadlistctl::Help, LoadEventsListHelpContext),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, LoadEventsListHelpContext),  // F1
    });
}

bool CLoadEventsListDlg::OnInitDialog() {
    // The list is filled before the base class's OnInitDialog runs, so GetControl must already
    // find the controls at this point.
    for (std::string_view ext : ListedExtensions)
        for (const std::string& name : platform::ListFilesByExtension(ProgramDirectory(), ext)) AddFileName(name);
    fw::ResultDialog<std::string>::OnInitDialog();
    CenterWindow();
    // The name box rather than the list gets the focus, so a new name can be typed at once.
    GetControl(loadlistctl::Name).SetFocus();
    return false;
}

void CLoadEventsListDlg::AddFileName(std::string_view fileName) {
    const std::string listed = ListedFileName(fileName);
    if (!listed.empty()) GetControl(loadlistctl::FileList).AddString(listed);
}

bool CLoadEventsListDlg::takeSelection() {
    fw::Control list = GetControl(loadlistctl::FileList);
    const int selected = list.GetCurSel();
    // Without this return a list with no selection would be asked for the text of a negative
    // index, and a name typed by hand would be overwritten.
    if (selected < 0) return false;
    GetControl(loadlistctl::Name).SetText(list.GetItemText(selected));
    return true;
}

void CLoadEventsListDlg::OnSelectionChange() { takeSelection(); }

void CLoadEventsListDlg::OnDoubleClick() {
    // The name box must be filled before OnOK, which reads that box and never the list.
    takeSelection();
    OnOK();
}

// When the focus leaves the list with a line selected, that line replaces whatever the name box
// holds, even a name typed after the line was chosen. With no line selected the typed name stays.
void CLoadEventsListDlg::OnListKillFocus() { takeSelection(); }

// A name that cannot be held is refused, and the chooser stays open for another.
void CLoadEventsListDlg::OnOK() {
    // The limit is checked on the reduced name, so a long directory typed in front of a short name
    // does not get it refused.
    const std::string chosen = ChosenListNameOf(GetControl(loadlistctl::Name).GetText());
    if (!ListNameFits(chosen)) {
        platform::ShowMessage(Window(), ListNameTooLongText(), MessageCaption, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok);
        // The box keeps the text as it was typed, ready to be shortened.
        GetControl(loadlistctl::Name).SetFocus();
        return;
    }
    Accept(chosen);
}

}  // namespace knot
