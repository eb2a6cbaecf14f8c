// The application palette: light grey windows and buttons with black text.
#include "platform/windowing/Appearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace platform {

// Supplies the fixed greys and whites of the program's look and puts them into the
// application-wide palette. ApplyDialogColours takes the three colour functions as palette roles,
// so a change to one of them reaches the palette the next time it runs. The functions that change
// application state check qApp first and do nothing without an application.
QColor DialogGrey() { return QColor(192, 192, 192); }

QColor ButtonHighlight() { return QColor(Qt::white); }

QColor ButtonShadow() { return QColor(128, 128, 128); }

// The top right and bottom left corner pixels belong to two edges each; the later lines win there,
// so both end in bottomRight.
void DrawBevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void SetProgramIcon(const QIcon& icon) {
    if (qApp) QApplication::setWindowIcon(icon);
}

void ApplyDialogColours() {
    if (!qApp) return;
    // Starting from the current palette keeps the roles that are not set below.
    QPalette palette = QApplication::palette();
    const QColor grey = DialogGrey();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, grey);
        palette.setColor(group, QPalette::Button, grey);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 128));
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
        palette.setColor(group, QPalette::Light, ButtonHighlight());
        palette.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, ButtonShadow());
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    const QColor text = Qt::black;
    const QColor grayed(128, 128, 128);
    // Only the Disabled group differs here: its texts are grey instead of black.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        palette.setColor(QPalette::Disabled, role, grayed);
    }
    QApplication::setPalette(palette);
}

int CaptionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    // The icon and three buttons take about one and a half font heights each.
    return fm.horizontalAdvance(caption) + 6 * fm.height() + 16;
}

}  // namespace platform
