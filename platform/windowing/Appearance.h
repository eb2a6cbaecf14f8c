// The look of every window of the program: light grey dialogs with black text.
#pragma once

#include <QColor>
#include <QIcon>

namespace platform {

// The grey of dialogs, (192, 192, 192).
QColor DialogGrey();

// Sets the application palette: window and button backgrounds light grey, texts black, the
// insides of edits and lists white. Needs a QApplication.
void ApplyDialogColours();

// The program's icon: the window icon of its main window and of every dialog made after it is
// set, and the application's default icon for every other window (message boxes, help).
void SetProgramIcon(const QIcon& icon);
// Null until SetProgramIcon.
QIcon ProgramIcon();

}  // namespace platform
