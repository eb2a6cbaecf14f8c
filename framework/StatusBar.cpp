// The status bar: panes laid out left to right, the stretching one taking the free width.
#include "framework/StatusBar.h"

#include "framework/FrameWindow.h"
#include "platform/windowing/AccessibleRoles.h"
#include "platform/windowing/Appearance.h"
#include "platform/windowing/DialogUnits.h"

#include <QPainter>
#include <QStringList>

namespace fw {

namespace {
// Lays out a row of text panes, paints them and keeps the bar's accessible name in step with their
// texts. SetPanes comes first, because the calls that take an index ignore one outside the current
// panes or answer with an empty value. Pane positions are not stored: PaneRect works them out from
// the bar's current width on each call, and painting, text fitting and partial repaints go through
// it, so a resize needs no bookkeeping.
constexpr int Margin = 2;    // around the panes
constexpr int Gap = 4;       // between panes
constexpr int Border = 1;    // the sunken edge inside a pane
constexpr const char* PaneFace = "MS Sans Serif";
constexpr int PanePointSize = 8;
}  // namespace

StatusBar::StatusBar(FrameWindow* frame) : QWidget(frame) {
    setAutoFillBackground(true);
    // The panes are drawn in the dialog font, as the prompts were written for it.
    setFont(platform::TemplateFont(PaneFace, PanePointSize));
    // Font height plus 8 pixels; sizeHint repeats this sum, so change both together. The font must
    // be set first, since the height is measured from it.
    setFixedHeight(fontMetrics().height() + 2 * Margin + 2 * Border + 2);
    // A screen reader reads the bar as a status bar named by what its panes say.
    platform::SetAccessibleRole(this, QAccessible::StatusBar);
    setAccessibleName(QStringLiteral("Status"));
}

StatusBar::~StatusBar() = default;

// Replaces all panes, so earlier texts, styles and widths are lost. A count above 64 is refused
// too, and a refusal leaves the old panes in place.
bool StatusBar::SetPanes(int count) {
    if (count < 1 || count > 64) return false;
    panes_.assign(static_cast<std::size_t>(count), Pane{});
    update();
    return true;
}

// For a stretching pane the width acts as a minimum, not as its size.
void StatusBar::SetPaneInfo(int index, unsigned style, int width) {
    if (index < 0 || index >= PaneCount()) return;
    Pane& p = panes_[static_cast<std::size_t>(index)];
    p.style = style;
    p.width = std::max(0, width);
    update();
}

unsigned StatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].style : 0u;
}

int StatusBar::GetPaneWidth(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].width : 0;
}

void StatusBar::SetPaneText(int index, std::string_view text) {
    if (index < 0 || index >= PaneCount()) return;
    std::string& current = panes_[static_cast<std::size_t>(index)].text;
    // An unchanged text costs neither a repaint nor a new accessible name.
    if (current == text) return;
    current = std::string(text);
    update(PaneRect(index));
    QStringList said;
    for (const Pane& pane : panes_)
        if (!pane.text.empty()) said << QString::fromStdString(pane.text);
    setAccessibleName(said.isEmpty() ? QStringLiteral("Status") : said.join(QStringLiteral("  ")));
}

std::string StatusBar::GetPaneText(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].text : std::string();
}

// With a bar 400 wide, a stretching pane and two of width 60, fixed is 124, gaps 8 and free 264.
// The panes start at 2, 270 and 336, and the last ends at 398, one Margin from the edge.
QRect StatusBar::PaneRect(int index) const {
    if (index < 0 || index >= PaneCount()) return {};
    // The width left over for stretching panes, shared among them.
    int fixed = 0, stretching = 0;
    for (const Pane& p : panes_) {
        if (p.style & PaneStretch)
            ++stretching;
        else
            fixed += p.width + 2 * Border;
    }
    int gaps = Gap * (PaneCount() - 1);
    // In a narrow bar this stops at 0; stretching panes then keep their own width, and panes may
    // run past the right edge.
    int free = std::max(0, width() - 2 * Margin - gaps - fixed);
    int x = Margin;
    for (int i = 0; i < PaneCount(); ++i) {
        const Pane& p = panes_[static_cast<std::size_t>(i)];
        int w = (p.style & PaneStretch) ? std::max(p.width + 2 * Border, free / std::max(1, stretching))
                                        : p.width + 2 * Border;
        if (i == index) return QRect(x, Margin, w, height() - 2 * Margin);
        x += w + Gap;
    }
    return {};
}

// Takes 3 pixels off the left and 2 off the right, so a pane of width 60 (62 with its borders)
// leaves 57 for text.
QRect StatusBar::textRect(int index) const { return PaneRect(index).adjusted(Border + 2, Border, -Border - 1, -Border); }

QString StatusBar::shownText(int index) const {
    if (index < 0 || index >= PaneCount()) return {};
    const QString text = QString::fromStdString(panes_[static_cast<std::size_t>(index)].text);
    // A text that does not fit ends in an ellipsis.
    return fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, textRect(index).width()));
}

std::string StatusBar::ShownPaneText(int index) const { return shownText(index).toStdString(); }

QSize StatusBar::sizeHint() const { return QSize(200, fontMetrics().height() + 2 * Margin + 2 * Border + 2); }

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < PaneCount(); ++i) {
        QRect r = PaneRect(i);
        const Pane& pane = panes_[static_cast<std::size_t>(i)];
        if (!(pane.style & PaneNoBorders))
            platform::DrawBevel(p, r, platform::ButtonShadow(), platform::ButtonHighlight());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect text = textRect(i);
        p.setClipRect(text);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shownText(i));
        // Without this the next pane's bevel would be clipped to this pane's text.
        p.setClipping(false);
    }
}

}  // namespace fw
