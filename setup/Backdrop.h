// The full-screen backdrop of setup: blue bands and the banner, behind every dialog.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace setup {

// The number of bands of the backdrop.
inline constexpr int BandCount = 165;

// Paints the backdrop into an image of the client area: 165 bands from the top, each
// (height + 1) ÷ 165 + 1 pixels high, band i in pure blue of intensity (160 − i) mod 256, then
// the banner at (35, 25), combined first by OR and then by AND with what lies beneath.
void PaintBackdrop(QImage& canvas, const QImage& banner);

// Bitmap 101: the banner, 576 × 80.
QImage BannerBitmap();

// Icon 103, setup's own (a disk), shown in the completion dialogs.
QImage SetupIcon();

// A frameless window titled "Fernware Setup" that covers the screen. After its first paint it
// calls the start callback once (from the event loop, not from within the paint).
class BackdropWindow : public QWidget {
    Q_OBJECT
public:
    explicit BackdropWindow(std::function<void()> onFirstPaint);
    // Covers the screen it is on and shows itself.
    void showCoveringScreen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onFirstPaint_;
    bool painted_ = false;
    QImage banner_;
};

// Puts the window's centre on the centre of the backdrop's client area.
void CentreOnBackdrop(QWidget& window, const QWidget& backdrop);

}  // namespace setup
