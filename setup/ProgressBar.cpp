// The progress bar of the copy dialog, drawn in two clipped halves.
#include "setup/ProgressBar.h"

#include <QPainter>

namespace setup {

// Paints the bar as two rectangles side by side and draws the same centred text into each under a
// clip, so the digits change colour exactly where the fill ends. setPercent stores the value and
// repaints at once, and paintEvent passes it on to DrawProgress.
void DrawProgress(QPainter& painter, const QRect& rect, int percent) {
    const int filled = percent * rect.width() / 99;
    // Dividing by 99 overshoots at 100 per cent: a width of 198 gives 200, cut back to 198 here so
    // that rest does not get a negative width.
    const QRect done(rect.left(), rect.top(), std::min(filled, rect.width()), rect.height());
    const QRect rest(rect.left() + done.width(), rect.top(), rect.width() - done.width(), rect.height());
    const QString text = QString::number(percent) + "%";
    const QFontMetrics metrics(painter.font());
    const QRect textRect(rect.left(), rect.top() + 5, rect.width(), metrics.height());
    painter.save();
    for (const auto& [part, background, ink] :
         {std::tuple{done, QColor(0, 0, 255), QColor(Qt::white)}, std::tuple{rest, QColor(Qt::white), QColor(0, 0, 225)}}) {
        if (part.isEmpty()) continue;
        painter.setClipRect(part);
        painter.fillRect(part, background);
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.restore();
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ProgressBar::setPercent(int percent) {
    percent_ = percent;
    repaint();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    DrawProgress(painter, rect(), percent_);
}

}  // namespace setup
