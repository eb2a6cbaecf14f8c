// Setup with its dialogs: the choice, the installation directory, the copy with its progress, the end.
#pragma once

#include "setup/InstallCopy.h"
#include "setup/SetupSteps.h"

#include <optional>
#include <string>

class QWidget;

namespace setup {

// What RunSetup did, for the caller and for tests.
enum class SetupOutcome { NothingChosen, Installed, Aborted, Failed, Uninstalled, NotUninstalled };

// Runs setup over the backdrop: dialog 102 and what was chosen there, to the last dialog,
// installing from sourceDir (setup's own directory). The caller ends the program afterwards.
SetupOutcome RunSetup(QWidget& backdrop, const std::string& sourceDir = SourceDirectory());

// Dialog 106: the installation directory, made and made current (MakeInstallDir; `made`
// receives the directories it created); nullopt on Cancel. A directory that cannot be made
// current keeps the dialog open.
std::optional<std::string> ChooseInstallDir(QWidget& backdrop, std::vector<std::string>* made = nullptr);

// Dialog 105: stages the distribution's files of `copy`, showing each name and the progress;
// Cancel asks (dialog 109) whether to abort, which stops the copy after the current file. A
// copy that fails stops there.
enum class CopyEnd { Staged, Aborted, Failed };
CopyEnd CopyDistributionFiles(QWidget& backdrop, InstallCopy& copy);

}  // namespace setup
