// The chooser of another events list: the tables and version-3 files of the program directory, or a typed new name.
#pragma once

#include "framework/Dialog.h"
#include "resources/DialogIds.h"
#include "storage/OldEventsImport.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace knot {

inline constexpr int LoadEventsListHelpContext = 6;

// The name a confirmed text stands for: its file name, without any directory ("/" or "\" parts,
// a drive's ":"), so that whatever is typed names a file of the program directory, and without
// blanks around it; a name of dots only ("." or "..") is no name. The name is whole: a long one
// is never cut to another name.
std::string ChosenListNameOf(std::string_view text);

// Whether a chosen name can be the current list: its base name (no extension) fits the bytes
// LastDataAn is read with, so that the list read back is the list chosen.
bool ListNameFits(std::string_view chosen);
// The message for a name that does not fit.
std::string ListNameTooLongText();

// How a file of the program directory is listed: its name with the extension in capitals, as
// the program recognises ".DBF" and ".KNT" (old.knt is listed as old.KNT). Empty for a name
// that is not listed: one containing KNOTQ in any case (the quotations table), and one that
// could not be opened (ListNameFits), so that every name listed opens.
std::string ListedFileName(std::string_view fileName);

// The text that reports an import of the file `file` into the events list `list` (a file name):
// "%d Events Converted!", or what stopped it in its own words ("Error: ..."); empty when the
// user chose to leave an existing table alone, which is no error.
std::string ConversionReportText(const OldImportOutcome& outcome, std::string_view file, std::string_view list);

// The import of a chosen version-3 file, for the main view's command: ImportOldEvents, asking
// "Add to existing Data Base?" (Yes or No) when the table of the same name exists, then the
// report in a message box over owner. Returns the number of events imported.
int ImportChosenFile(QWidget* owner, const std::string& chosen);

// Template 111, run modally by the main view's "Open an Events List." command. Lists every
// ".DBF" file of the program directory, then every ".KNT" file (names found whatever their
// case), except the quotations table. Choosing a line puts it into the name box; a double click
// also confirms it. OK hands back ChosenListNameOf (the name box); Cancel hands back nothing.
// Nothing is written while it is open.
class CLoadEventsListDlg : public fw::ResultDialog<std::string> {
public:
    explicit CLoadEventsListDlg(QWidget* owner = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Offers one file name of the program directory to the list; names ListedFileName leaves
    // out are not added.
    virtual void AddFileName(std::string_view fileName);

    // The list's selection into the name box (selection change, double click, focus loss).
    void OnSelectionChange();
    void OnDoubleClick();
    void OnListKillFocus();

private:
    // The selected line's text into the name box; false when no line is selected.
    bool takeSelection();
};

}  // namespace knot
