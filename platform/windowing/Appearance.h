// The look of every window of the program: light grey dialogs with black text.
#pragma once

#include <QColor>

namespace platform {

// The grey of dialogs, (192, 192, 192).
QColor DialogGrey();

// Sets the application palette: window and button backgrounds light grey, texts black, the
// insides of edits and lists white. Needs a QApplication.
void ApplyDialogColours();

}  // namespace platform
