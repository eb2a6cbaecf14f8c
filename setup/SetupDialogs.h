// Setup with its dialogs: the choice, the installation directory, the copy with its progress, the end.
#pragma once

#include "setup/SetupSteps.h"

#include <optional>
#include <string>

class QWidget;

namespace setup {

// What RunSetup did, for the caller and for tests.
enum class SetupOutcome { NothingChosen, Installed, Aborted, Uninstalled, NotUninstalled };

// Runs setup over the backdrop: dialog 102 and what was chosen there, to the last dialog,
// installing from sourceDir (setup's own directory). The caller ends the program afterwards.
SetupOutcome RunSetup(QWidget& backdrop, const std::string& sourceDir = SourceDirectory());

// Dialog 106: the installation directory, made and made current (MakeInstallDir); nullopt on
// Cancel. A directory that cannot be made current keeps the dialog open.
std::optional<std::string> ChooseInstallDir(QWidget& backdrop);

// Dialog 105: copies the distribution's files from sourceDir into installDir, showing each name
// and the progress; Cancel asks (dialog 109) whether to abort, which stops the copy after the
// current file. False when the copy was aborted.
bool CopyDistributionFiles(QWidget& backdrop, const std::string& sourceDir, const std::string& installDir);

}  // namespace setup
