// The backdrop window: bands of blue, the banner, and the start of setup after the first paint.
#include "setup/Backdrop.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace setup {
namespace {

#include "setup/SetupIcon.xpm"

}  // namespace

// Composes the backdrop off screen and shows it in one step, then starts the work of setup. The
// banner is drawn once, when the window is constructed, while the bands are computed anew for the
// current size at each paint. The first paint queues the start callback, so the backdrop is drawn
// before that work begins. Text and pixmaps are used here, so the Qt application object must exist
// first.
void PaintBackdrop(QImage& canvas, const QImage& banner) {
    QPainter painter(&canvas);
    const int bottom = canvas.height() + 1;
    // Rounding up makes the bands reach the bottom: a height of 1080 gives 1081 / 165 + 1 = 7, and
    // 165 bands of 7 cover 1155 pixels.
    const int band = bottom / BandCount + 1;
    for (int i = 0; i < BandCount; ++i)
        painter.fillRect(QRect(0, i * band, canvas.width() + 1, band), QColor(0, 0, (160 - i + 256) % 256));
    // OR followed by AND with the same image leaves exactly the banner, as (d | s) & s = s. Over
    // blue 160, a black pixel gives 160 and then 0; OR alone would let the blue show through.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(35, 25, banner);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(35, 25, banner);
}

QImage BannerBitmap() {
    QImage banner(576, 80, QImage::Format_RGB32);
    banner.fill(Qt::black);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont title("DejaVu Serif", 34, QFont::Bold, true);
    title.setPixelSize(46);
    painter.setFont(title);
    const QRect titleRect(16, 4, 560, 56);
    painter.setPen(QColor(128, 0, 0));
    // The dark copy goes first, so the yellow text covers it except for a 3-pixel shadow.
    painter.drawText(titleRect.translated(3, 3), Qt::AlignLeft | Qt::AlignVCenter, "Knot! Keepmind!");
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, "Knot! Keepmind!");
    QFont line("DejaVu Sans", 12);
    line.setPixelSize(16);
    painter.setFont(line);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 58, 540, 20), Qt::AlignLeft | Qt::AlignVCenter, "the personal reminder  -  Setup");
    painter.setPen(QColor(255, 255, 0));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the
    // rectangle is one smaller to stay inside the image.
    painter.drawRect(banner.rect().adjusted(0, 0, -1, -1));
    return banner;
}

QImage SetupIcon() { return QPixmap(setup_icon_xpm).toImage(); }

BackdropWindow::BackdropWindow(std::function<void()> onFirstPaint)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), onFirstPaint_(std::move(onFirstPaint)),
      banner_(BannerBitmap()) {
    setWindowTitle("Fernware Setup");
    // Qt then does not clear the window before a paint, so paintEvent must fill every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void BackdropWindow::showCoveringScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) setGeometry(screen->geometry());
    showFullScreen();
}

void BackdropWindow::paintEvent(QPaintEvent*) {
    QImage canvas(size(), QImage::Format_RGB32);
    PaintBackdrop(canvas, banner_);
    QPainter(this).drawImage(0, 0, canvas);
    if (painted_) return;
    // Set before the timer is queued, so later repaints do not start setup again. With this as the
    // context, the call is dropped if the window is destroyed first.
    painted_ = true;
    QTimer::singleShot(0, this, [this] {
        if (onFirstPaint_) onFirstPaint_();
    });
}

void CentreOnBackdrop(QWidget& window, const QWidget& backdrop) {
    // Uses the window's current size, so it must have its final size before this call.
    const QPoint centre = backdrop.mapToGlobal(backdrop.rect().center());
    window.move(centre - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace setup
