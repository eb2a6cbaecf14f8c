// RunSetup and its dialogs over the backdrop.
#include "setup/SetupDialogs.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/MessageBoxes.h"
#include "setup/Backdrop.h"
#include "setup/ProgressBar.h"
#include "setup/SetupSettings.h"
#include "setup/SetupTemplates.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace setup {
namespace {

using platform::DialogWindow;
using platform::IdCancel;
using platform::IdOk;
using platform::Notify;

// A dialog of setup: centred on the backdrop when it opens, grey with black text.
class SetupDialog : public DialogWindow {
public:
    // The id must be one FindDialog knows, since its result is dereferenced straight away.
    SetupDialog(int id, QWidget& backdrop) : DialogWindow(*res::FindDialog(id), &backdrop) {
        panel().setBackgroundColor(platform::DialogGrey());
        CentreOnBackdrop(*this, backdrop);
    }
};

// Dialogs 104, 107 and 108: the focus on their button, ended by any command.
void ShowFinalDialog(int id, QWidget& backdrop) {
    SetupDialog dialog(id, backdrop);
    dialog.panel().setCommandCallback([&dialog](int, Notify code) {
        // Other notifications, such as a change of focus, must not close the dialog.
        if (code == Notify::Command) dialog.end(IdOk);
    });
    dialog.setInitCallback([&dialog] { dialog.panel().setFocusTo(IdOk); });
    dialog.runModal();
}

// Dialog 102: the automatic start chosen, uninstall, or nothing.
enum class Choice { Nothing, Install, Uninstall };

// Writes mode only when an installation is chosen; for Nothing and Uninstall the caller's value
// stays as it was.
Choice ChooseOption(QWidget& backdrop, AutostartMode& mode) {
    SetupDialog dialog(OptionsDialog, backdrop);
    platform::ControlPanel& panel = dialog.panel();
    dialog.setInitCallback([&panel] {
        panel.checkRadioButton(NoAutostartButton, UninstallButton, OnceADayButton);
        panel.setFocusTo(OnceADayButton);
    });
    if (dialog.runModal() != IdOk) return Choice::Nothing;
    // The dialog is a local that outlives runModal, so its buttons can still be read here. The
    // default branch covers OnceADayButton as well as no checked button.
    switch (panel.checkedRadioButton(NoAutostartButton, UninstallButton)) {
    case UninstallButton: return Choice::Uninstall;
    case EveryStartButton: mode = AutostartMode::EveryStart; break;
    case NoAutostartButton: mode = AutostartMode::NoAutostart; break;
    default: mode = AutostartMode::OnceADay; break;
    }
    return Choice::Install;
}

// UninstallFiles does the work and calls back for each question it has; any answer but Yes counts
// as no. NotInstalled and Refused end here with their own notice, while Done goes on to the
// reports below.
SetupOutcome Uninstall(QWidget& backdrop) {
    const UninstallResult result = UninstallFiles([&backdrop](const std::string& question) {
        return platform::ShowMessage(&backdrop, question, "Fernware Installation", platform::MessageIcon::Question,
                                     platform::MessageButtons::YesNo, std::nullopt, platform::IdNo) == platform::IdYes;
    });
    switch (result.kind) {
    case UninstallResult::Kind::NotInstalled:
        ShowFinalDialog(CannotUninstallDialog, backdrop);
        return SetupOutcome::NotUninstalled;
    case UninstallResult::Kind::Refused:
        platform::ShowMessage(&backdrop, result.message, "Uninstall Error", platform::MessageIcon::Stop);
        return SetupOutcome::NotUninstalled;
    case UninstallResult::Kind::Done:
        break;
    }
    // A finished uninstall can still carry a message. It is shown, but the outcome remains
    // Uninstalled.
    if (!result.message.empty())
        platform::ShowMessage(&backdrop, result.message, "Uninstall Error", platform::MessageIcon::Stop);
    if (const std::string kept = KeptText(result); !kept.empty())
        platform::ShowMessage(&backdrop, kept, "Fernware Installation", platform::MessageIcon::Information);
    ShowFinalDialog(UninstalledDialog, backdrop);
    return SetupOutcome::Uninstalled;
}

}  // namespace

// Returns the directory MakeInstallDir accepted, or nullopt on Cancel. The caller passes made on
// to RemoveMadeDirectories when the installation is aborted or fails.
std::optional<std::string> ChooseInstallDir(QWidget& backdrop, std::vector<std::string>* made) {
    SetupDialog dialog(InstallDirDialog, backdrop);
    platform::ControlPanel& panel = dialog.panel();
    std::optional<std::string> chosen;
    dialog.setInitCallback([&panel] {
        panel.setTextLimit(InstallDirEdit, InstallDirLimit);
        panel.setText(InstallDirEdit, "C:\\KNOT4W");
        panel.selectText(InstallDirEdit);
        panel.setFocusTo(InstallDirEdit);
    });
    panel.setCommandCallback([&](int id, Notify code) {
        if (code != Notify::Command) return;
        if (id == IdCancel) dialog.end(IdCancel);
        if (id != IdOk) return;
        InstallDirRefusal refusal;
        const std::string typed = panel.text(InstallDirEdit);
        // Assigned anew on each OK, so a refused attempt leaves chosen empty and the dialog open
        // for the next one.
        chosen = MakeInstallDir(typed, made, &refusal);
        if (chosen) {
            dialog.end(IdOk);
            return;
        }
        // A directory that can not be made keeps the dialog open without a word; a name or a
        // place refused is said, and the dialog stays open for another.
        if (!refusal.notMade)
            platform::ShowMessage(&dialog, "Setup can not install into " + typed + ": " + refusal.reason + ".",
                                  "Fernware Installation", platform::MessageIcon::Exclamation);
        panel.setFocusTo(InstallDirEdit);
    });
    if (dialog.runModal() != IdOk) return std::nullopt;
    return chosen;
}

// Stages the files from inside the dialog's modal loop and reports how that ended. Nothing is put
// in place here: the caller must call Commit or Discard afterwards.
CopyEnd CopyDistributionFiles(QWidget& backdrop, InstallCopy& installCopy) {
    SetupDialog dialog(CopyDialog, backdrop);
    platform::ControlPanel& panel = dialog.panel();
    // The panel is the bar's parent and deletes it; raise() below keeps the bar above the static
    // whose place it takes.
    auto* bar = new ProgressBar(&panel);
    bar->setFont(panel.templateFont());
    bar->setGeometry(panel.control(ProgressBarStatic)->geometry());
    bar->raise();
    bool goOn = true;
    bool failed = false;
    bool copying = false;
    // Turns null by itself if the dialog is destroyed, so it is tested before end() wherever a
    // nested event loop may have run.
    QPointer<DialogWindow> alive(&dialog);

    // Any command of the dialog is Cancel: ask whether to abort.
    panel.setCommandCallback([&](int, Notify code) {
        if (code != Notify::Command) return;
        SetupDialog question(AbortDialog, backdrop);
        if (question.runModal() == IdOk) goOn = false;
        // During the copy this callback runs inside the loop's processEvents call, so it only
        // clears goOn and leaves ending the dialog to the copy function beneath it on the stack.
        if (!copying && alive) dialog.end(goOn ? IdOk : IdCancel);
    });
    const auto copy = [&] {
        copying = true;
        bar->setPercent(0);
        for (std::size_t j = 0; j < DistributionFiles.size() && goOn && !failed; ++j) {
            panel.setText(CopyingNameStatic, std::string(DistributionFiles[j]));
            // Stage blocks the event loop, so an ordinary update would show the name only after
            // the file was done.
            panel.control(CopyingNameStatic)->repaint();
            if (installCopy.Stage(DistributionFiles[j]) == CopyOutcome::Failed) {
                failed = true;
                break;
            }
            // j counts from 0, so after the first file the bar gets the percentage for 1 file
            // done.
            bar->setPercent(ProgressPercent(static_cast<int>(j) + 1));
            // Lets a click on Cancel through. The abort question holds the copy until it is
            // answered, and goOn is tested before the next file, so an abort falls between files
            // and never within one.
            QCoreApplication::processEvents();
        }
        copying = false;
        // A failed copy also ends with IdOk; the result is taken from the flags, not from
        // runModal.
        if (alive) dialog.end(goOn ? IdOk : IdCancel);
    };
    // The copy starts after the dialog's first paint, so that it is seen while the copy runs.
    bool painted = false;
    panel.setPaintCallback([&](QImage&, const QRect&) {
        // Paints recur, for instance when the abort question uncovers the dialog, and a second
        // timer would start the copy again.
        if (painted) return;
        painted = true;
        QTimer::singleShot(0, &dialog, copy);
    });
    dialog.runModal();
    // A failure outranks the other two ends, so its message is shown by the caller.
    return failed ? CopyEnd::Failed : goOn ? CopyEnd::Staged : CopyEnd::Aborted;
}

// Only a cancelled directory choice goes round the loop, back to the options with a fresh mode;
// every other path returns.
SetupOutcome RunSetup(QWidget& backdrop, const std::string& sourceDir) {
    for (;;) {
        AutostartMode mode = AutostartMode::OnceADay;
        const Choice choice = ChooseOption(backdrop, mode);
        if (choice == Choice::Nothing) return SetupOutcome::NothingChosen;
        if (choice == Choice::Uninstall) return Uninstall(backdrop);

        std::vector<std::string> made;
        const std::optional<std::string> installDir = ChooseInstallDir(backdrop, &made);
        if (!installDir) continue;
        // Must come before InstallCopy stages anything, while no file of this run lies in the
        // directory.
        RemoveInstallLeftovers(*installDir);
        // When setup runs from the installation directory itself the files are already there:
        // nothing is staged and no record is written, but the menu entries are still made.
        if (!SameDirectory(sourceDir, *installDir)) {
            InstallCopy copy(sourceDir, *installDir);
            const CopyEnd end = CopyDistributionFiles(backdrop, copy);
            if (end == CopyEnd::Aborted) {
                // The staged files lie inside the installation directory, so they have to go
                // before the directories made for it can be removed.
                copy.Discard();
                RemoveMadeDirectories(made);
                return SetupOutcome::Aborted;
            }
            // Commit runs only when every file was staged. Whichever step failed, failure() holds
            // its reason for the message below.
            if (end == CopyEnd::Failed || !copy.Commit()) {
                copy.Discard();
                RemoveMadeDirectories(made);
                platform::ShowMessage(&backdrop, InstallFailedText(*installDir, copy.failure()), "Error",
                                      platform::MessageIcon::Stop);
                return SetupOutcome::Failed;
            }
        }
        // Follows the commit, so a failed copy leaves no menu entries. The returned entries are
        // reported further down.
        const std::vector<std::string> foreign = MakeProgramGroups(*installDir, mode);
        // A failed write is reported, yet the installation still counts as Installed.
        if (!RemoveFrom.Write(*installDir))
            platform::ShowMessage(&backdrop, RemoveFromWriteError(), "Error", platform::MessageIcon::Stop);
        if (!foreign.empty())
            platform::ShowMessage(&backdrop, ForeignEntriesText(foreign), "Fernware Installation",
                                  platform::MessageIcon::Exclamation);
        ShowFinalDialog(InstalledDialog, backdrop);
        return SetupOutcome::Installed;
    }
}

}  // namespace setup
