// The copy dialog's progress bar: DrawProgress and the widget laid over static 207.
#pragma once

#include <QWidget>

class QPainter;

namespace setup {

// Draws the bar for p per cent into rect: the filled part from the left edge to p × width ÷ 99
// in blue (0, 0, 255), the rest white; the text "p%" centred horizontally 5 pixels from the top,
// white in the filled part and blue (0, 0, 225) in the rest.
void DrawProgress(QPainter& painter, const QRect& rect, int percent);

// Shows DrawProgress over its whole area.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent);
    // Draws the bar at once (the copy runs on this thread between redraws).
    void setPercent(int percent);
    int percent() const { return percent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
};

}  // namespace setup
