// The toolbar's tip window: its size and place on the screen, its shape and the drawing of the three box styles.
#include "ui/CTipWnd.h"

#include "framework/DeviceContext.h"
#include "platform/windowing/Appearance.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

namespace knot {
namespace {

const QColor TipYellow(255, 255, 128);
// Pixels a tip leaves undrawn (the corners of a rounded box, the margin of a panel) are found
// by painting the tip over this colour, which no style uses.
const QColor ShapeKey(1, 2, 3);

// A one-pixel bevel just inside r: topLeft on the top and left edges, bottomRight on the others.
void Bevel(fw::DeviceContext& dc, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0) return;
    dc.FillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    dc.FillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    dc.FillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    dc.FillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

CTipWnd::CTipWnd(const std::string& className, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QString::fromStdString(className));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The whole window is painted: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

CTipWnd::~CTipWnd() = default;

void CTipWnd::SetText(const std::string& text) {
    text_ = text;
    // The window's name on the display is its text.
    setWindowTitle(QString::fromStdString(text));
}

QFont CTipWnd::DrawingFont() const { return font_ ? *font_ : fw::SystemFont(); }

int CTipWnd::EffectiveStyle(int style) {
    return style == TipBoxRounded || style == TipBoxPanel ? style : TipBoxRectangle;
}

QSize CTipWnd::TipSize(const std::string& text, const QFont& font, int style) {
    const int margin = EffectiveStyle(style) == TipBoxPanel ? 8 : 2;
    const QFontMetrics metrics(font);
    const QString measured = QString::fromStdString(text) + QLatin1Char('1');
    const int w = metrics.horizontalAdvance(measured);
    const int h = metrics.height();
    return QSize(w + margin, h + h / 4 + margin);
}

QPoint CTipWnd::KeepOnScreen(QPoint at, QSize size, const QRect& screen) {
    const int screenWidth = screen.right() + 1;
    if (at.x() + size.width() > screenWidth - 6) at.setX(screenWidth - size.width() - 6);
    return at;
}

void CTipWnd::Paint(fw::DeviceContext& dc, const QRect& client, int style, const std::string& text, const QFont& font) {
    fw::Pen black;
    fw::Brush fill;
    switch (EffectiveStyle(style)) {
    case TipBoxRectangle:
        fill.colour = TipYellow;
        dc.SelectPen(black);
        dc.SelectBrush(fill);
        dc.Rectangle(client);
        break;
    case TipBoxRounded:
        fill.colour = TipYellow;
        dc.SelectPen(black);
        dc.SelectBrush(fill);
        dc.RoundRect(client, 5, 10);
        break;
    case TipBoxPanel: {
        const QRect frame = client.adjusted(1, 1, -1, -1);
        fill.colour = platform::DialogGrey();
        dc.SelectPen(black);
        dc.SelectBrush(fill);
        dc.Rectangle(frame);
        const QRect raised = frame.adjusted(1, 1, -1, -1);
        Bevel(dc, raised, platform::ButtonHighlight(), platform::ButtonShadow());
        const QRect face = raised.adjusted(1, 1, -1, -1);
        if (face.width() > 0 && face.height() > 0) dc.FrameRect(face, platform::DialogGrey());
        Bevel(dc, face.adjusted(1, 1, -1, -1), platform::ButtonShadow(), platform::ButtonHighlight());
        break;
    }
    }
    dc.SelectFont(font);
    dc.SetTextColor(Qt::black);
    dc.SetBkMode(fw::BackgroundMode::Transparent);
    dc.DrawText(text, client, fw::TextCenter | fw::TextVCenter | fw::TextSingleLine);
}

bool CTipWnd::ShowTip(QPoint at, int style) {
    style_ = EffectiveStyle(style);
    const QSize size = TipSize(text_, DrawingFont(), style_);
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) at = KeepOnScreen(at, size, screen->geometry());
    setGeometry(QRect(at, size));
    applyShape();
    show();
    return isVisible();
}

// The rounded box and the panel leave pixels of their rectangle undrawn; the window leaves
// them out of its shape, so that the screen below shows there.
void CTipWnd::applyShape() {
    if (style_ == TipBoxRectangle) {
        clearMask();
        return;
    }
    QImage image(size(), QImage::Format_RGB32);
    image.fill(ShapeKey);
    {
        fw::DeviceContext dc(image);
        Paint(dc, image.rect(), style_, std::string(), DrawingFont());
    }
    setMask(QBitmap::fromImage(image.createMaskFromColor(ShapeKey.rgb(), Qt::MaskInColor)));
}

void CTipWnd::paintEvent(QPaintEvent*) {
    fw::DeviceContext dc(*this);
    Paint(dc, rect(), style_, text_, DrawingFont());
}

}  // namespace knot
