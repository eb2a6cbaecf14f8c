// The look of every window of the program: light grey dialogs with black text.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

namespace platform {

// The grey of dialogs, (192, 192, 192), also the face of buttons and panels.
QColor DialogGrey();
// The bevel colours of buttons and panels: the highlight (white) and the shadow
// (128, 128, 128). A raised bevel has the highlight on its top and left edges.
QColor ButtonHighlight();
QColor ButtonShadow();
// A one-pixel bevel on the edges of r (its right and bottom edges included): topLeft on the top
// and left edges, bottomRight on the bottom and right ones, which are drawn last.
void DrawBevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight);

// Sets the application palette: window and button backgrounds light grey, texts black, the
// insides of edits and lists white. Needs a QApplication.
void ApplyDialogColours();

// The program's icon: the application's icon, which every window without one of its own shows
// (the main window, dialogs, message boxes, help), those already open included. Needs a
// QApplication.
void SetProgramIcon(const QIcon& icon);

// The width a window needs for its caption to be read whole in its title bar: the caption in the
// title font (the application's font, bold) with room for the window's icon, its three title
// buttons and the margins. Needs a QApplication.
int CaptionWidth(const QString& caption);

}  // namespace platform
