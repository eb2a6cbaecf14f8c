// Drawing over QPainter and exact pixel work on images: text, shapes, inversion, combining pixel copies.
#include "framework/DeviceContext.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <set>
#include <utility>

namespace fw {

namespace {

// Drawing takes one of two paths: text and shapes go through a QPainter, while pixel copies, and
// inversion on an image, write the scan lines directly. begin() opens the painter on first use and
// applies the font, origin and clip; the pixel routines call end() first, and the next drawing
// call opens a new painter. Copies sample the source into a temporary block and then combine it
// with the target. Colours, pen, brush, font and clip are kept in the context, so they outlast any
// one painter. Callers use logical coordinates, which toDevice turns into image pixels.
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;

QRgb Rgb(const QColor& c) { return c.rgb() | 0xFF000000u; }

// The plain average of the channels decides, with 128 and above going to white: yellow (255, 255,
// 0) averages 170 and becomes white, pure red averages 85 and becomes black.
QColor ToMono(const QColor& c) {
    int level = (c.red() + c.green() + c.blue()) / 3;
    return level >= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// The operators work on whole ARGB words, so Xor of two opaque pixels would leave alpha 0. The
// final OR makes the result opaque whatever the operator did; white Xor white therefore gives
// opaque black.
QRgb Combine(QRgb s, QRgb d, PixelOp op) {
    QRgb v = 0;
    switch (op) {
    case PixelOp::Copy: v = s; break;
    case PixelOp::Xor: v = s ^ d; break;
    case PixelOp::And: v = s & d; break;
    case PixelOp::Or: v = s | d; break;
    case PixelOp::AndNotDest: v = s & ~d; break;
    case PixelOp::CopyInverted: v = ~s; break;
    case PixelOp::InvertDest: v = ~d; break;
    case PixelOp::FillBlack: v = 0; break;
    case PixelOp::FillWhite: v = 0x00FFFFFFu; break;
    }
    return v | 0xFF000000u;
}

// For these three operators the source context is never examined, and the block passed on is a
// null image.
bool NeedsSource(PixelOp op) {
    return op != PixelOp::InvertDest && op != PixelOp::FillBlack && op != PixelOp::FillWhite;
}

}  // namespace

// Sized in pixels, so its height does not follow the resolution of the target, unlike the point
// size used for devices below.
QFont SystemFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QFont DeviceDefaultFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    return font;
}

// The caller's image is converted in place, because the pixel routines read its scan lines as
// 32-bit QRgb values. Only its address is kept, so the image must outlive the context.
DeviceContext::DeviceContext(QImage& image, QPoint origin, bool monochrome)
    : image_(&image), origin_(origin), monochrome_(monochrome), font_(SystemFont()) {
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    // A ratio below 1 is raised to 1, so a logical pixel is at least one image pixel wide.
    ratio_ = std::max<qreal>(1.0, image.devicePixelRatio());
}

DeviceContext::DeviceContext(Bitmap& bitmap)
    : image_(&bitmap.Image()), monochrome_(bitmap.IsMonochrome()), font_(SystemFont()) {
    if (!image_->isNull() && image_->format() != QImage::Format_RGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
    ratio_ = std::max<qreal>(1.0, image_->devicePixelRatio());
}

DeviceContext::DeviceContext(QPaintDevice& device) : device_(&device), font_(DeviceDefaultFont()) {}

// The painter stays the caller's: end() closes only a painter this class opened, so destroying the
// context leaves this one active.
DeviceContext::DeviceContext(QPainter& painter)
    : device_(painter.device()), external_(&painter), font_(DeviceDefaultFont()) {}

DeviceContext::~DeviceContext() { end(); }

// For an image the size is in logical pixels: 200 image pixels at ratio 2 give a width of 100. The
// origin moves the rectangle but does not change its size.
QRect DeviceContext::Bounds() const {
    if (image_) return QRect(origin_, QSize(qRound(image_->width() / ratio_), qRound(image_->height() / ratio_)));
    if (device_) return QRect(QPoint(0, 0), QSize(device_->width(), device_->height()));
    return {};
}

// An external painter gets the context's state once, at the first drawing call. With no target, or
// with a null image, no painter is opened, which is why callers test P() afterwards.
void DeviceContext::begin() {
    if (external_) {
        if (!externalReady_) {
            externalReady_ = true;
            applyState();
        }
        return;
    }
    if (painter_) return;
    QPaintDevice* target = image_ ? static_cast<QPaintDevice*>(image_) : device_;
    if (!target || (image_ && image_->isNull())) return;
    painter_ = std::make_unique<QPainter>(target);
    applyState();
}

void DeviceContext::end() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

// Safe to repeat, since it starts from a reset transform instead of adding to the last one. With
// an origin of (10, 20), logical point (10, 20) lands at the top left corner of the surface.
void DeviceContext::applyState() {
    QPainter* painter = P();
    if (!painter || !painter->isActive()) return;
    painter->resetTransform();
    painter->translate(-origin_);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, !monochrome_);
    QFont f = font_;
    // Smoothed glyph edges would put greys into an image that must hold pure black and white.
    if (monochrome_) f.setStyleStrategy(QFont::NoAntialias);
    painter->setFont(f);
    // The clip is set after the translation, so clip_ is read in logical coordinates.
    if (clip_)
        painter->setClipRect(*clip_);
    else
        painter->setClipping(false);
}

QColor DeviceContext::shown(const QColor& colour) const { return monochrome_ ? ToMono(colour) : colour; }

// Qt treats a pen of width 0 as cosmetic; the minimum of 1 keeps it an ordinary pen one logical
// unit wide.
QPen DeviceContext::shownPen() const { return QPen(shown(pen_.colour), std::max(1, pen_.width)); }

QBrush DeviceContext::shownBrush() const { return brush_.null ? QBrush(Qt::NoBrush) : QBrush(shown(brush_.colour)); }

void DeviceContext::selectPenAndBrush() {
    if (pen_.style == PenStyle::Null)
        P()->setPen(Qt::NoPen);
    else
        P()->setPen(shownPen());
    P()->setBrush(shownBrush());
}

// Colours, background mode, pen and brush are read at each drawing call, so storing them is
// enough. The font and the clip live in the painter and need applyState(). The setters from here
// to SelectBrush return the previous value, so a caller can put it back.
QColor DeviceContext::SetTextColor(const QColor& colour) { return std::exchange(textColour_, colour); }

QColor DeviceContext::SetBkColor(const QColor& colour) { return std::exchange(bkColour_, colour); }

BackgroundMode DeviceContext::SetBkMode(BackgroundMode mode) { return std::exchange(bkMode_, mode); }

QFont DeviceContext::SelectFont(const QFont& font) {
    QFont old = std::exchange(font_, font);
    applyState();
    return old;
}

Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }

Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(brush_, brush); }

void DeviceContext::SetClipRect(std::optional<QRect> rect) {
    clip_ = rect;
    applyState();
}

TextMetrics DeviceContext::GetTextMetrics() const {
    // Measuring against the target matters for fonts sized in points, whose pixel size depends on
    // the device's resolution.
    QPaintDevice* target = image_ ? static_cast<QPaintDevice*>(image_) : device_;
    QFontMetrics fm = target ? QFontMetrics(font_, target) : QFontMetrics(font_);
    TextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = fm.height();
    // pixelSize() is -1 for a font set in points, so the em height is then estimated from the
    // metrics. For a 13-pixel font with a height of 16, the internal leading is 3.
    int em = font_.pixelSize() > 0 ? font_.pixelSize() : fm.ascent() + fm.descent() - fm.leading();
    m.internalLeading = std::max(0, m.height - em);
    m.externalLeading = std::max(0, fm.leading());
    m.avgCharWidth = fm.averageCharWidth();
    // The widest character of the 8-bit set (0x20..0xFF): the face's own maximum counts
    // every glyph it has (arrows, ligatures, scripts), several times wider than any letter.
    m.maxCharWidth = 0;
    for (int c = 0x20; c <= 0xff; ++c) m.maxCharWidth = std::max(m.maxCharWidth, fm.horizontalAdvance(QChar(c)));
    return m;
}

// The text is measured as a single line, and the height is that of the font, so an empty text
// still gives a full line height with width 0.
QSize DeviceContext::GetTextExtent(std::string_view text) const {
    QPaintDevice* target = image_ ? static_cast<QPaintDevice*>(image_) : device_;
    QFontMetrics fm = target ? QFontMetrics(font_, target) : QFontMetrics(font_);
    QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return QSize(fm.horizontalAdvance(t), fm.height());
}

// Here (x, y) is the top left corner of the text. Qt draws from the baseline, hence the ascent
// added below.
void DeviceContext::DrawTextAt(int x, int y, std::string_view text) {
    begin();
    if (!P()) return;
    QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    QFontMetrics fm(P()->font(), P()->device());
    QColor bk = shown(bkColour_);
    QColor fg = shown(textColour_);
    if (bkMode_ == BackgroundMode::Opaque && !t.isEmpty())
        P()->fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), bk);
    P()->setPen(fg);
    P()->drawText(QPoint(x, y + fm.ascent()), t);
}

void DeviceContext::DrawTextInRect(int x, int y, const QRect& rect, std::string_view text, bool opaque, bool clipped) {
    begin();
    if (!P()) return;
    QColor bk = shown(bkColour_);
    // The fill comes before the test for empty text, so an opaque call with no text still paints
    // the rectangle.
    if (opaque) P()->fillRect(rect, bk);
    if (text.empty()) return;
    P()->save();
    // A clip already set on the context is narrowed, not replaced, so text cannot escape it.
    // DrawTextAt's begin() finds the painter ready and does not apply the state again, so this
    // clip holds until restore().
    if (clipped) P()->setClipRect(rect, clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    BackgroundMode mode = bkMode_;
    // The rectangle has just been filled, so DrawTextAt must not paint its own background, which
    // could reach beyond the rectangle when unclipped.
    bkMode_ = opaque ? BackgroundMode::Transparent : mode;
    DrawTextAt(x, y, text);
    bkMode_ = mode;
    P()->restore();
}

int DeviceContext::DrawText(std::string_view text, const QRect& rect, unsigned format) {
    begin();
    if (!P()) return 0;
    QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    int flags = 0;
    // If conflicting flags are given, centring wins over right or bottom alignment, and left and
    // top are the defaults.
    flags |= (format & TextCenter) ? Qt::AlignHCenter : (format & TextRight) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & TextVCenter) ? Qt::AlignVCenter : (format & TextBottom) ? Qt::AlignBottom : Qt::AlignTop;
    // Single line wins over word break: each line break character becomes a space and no wrapping
    // is requested.
    if (format & TextSingleLine) {
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else if (format & TextWordBreak) {
        flags |= Qt::TextWordWrap;
    }
    if (format & TextExpandTabs) flags |= Qt::TextExpandTabs;
    // Measured before clipping, so the returned height is what the text needs: 48 for a text of
    // that height in a rectangle 20 high. The opaque background covers these bounds, not the whole
    // rectangle.
    QRect bounds = P()->boundingRect(rect, flags, t);
    P()->save();
    if (!(format & TextNoClip)) P()->setClipRect(rect, clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    if (bkMode_ == BackgroundMode::Opaque && !t.isEmpty())
        P()->fillRect(bounds, shown(bkColour_));
    P()->setPen(shown(textColour_));
    P()->drawText(rect, flags, t);
    P()->restore();
    return bounds.height();
}

void DeviceContext::FillRect(const QRect& rect, const QColor& colour) {
    begin();
    if (P()) P()->fillRect(rect, shown(colour));
}

void DeviceContext::FrameRect(const QRect& rect, const QColor& colour) {
    begin();
    if (!P() || rect.isEmpty()) return;
    P()->setPen(QPen(shown(colour), 1));
    P()->setBrush(Qt::NoBrush);
    // With a pen of width 1, drawRect covers one pixel more than the given width and height.
    // Taking 1 off each keeps a 10 x 10 frame at 0 within pixels 0 to 9.
    P()->drawRect(rect.adjusted(0, 0, -1, -1));
}

void DeviceContext::Rectangle(const QRect& rect) {
    begin();
    if (!P() || rect.isEmpty()) return;
    // Without an outline the whole rectangle is filled, so its last row and column are covered
    // too.
    if (pen_.style == PenStyle::Null) {
        if (!brush_.null) P()->fillRect(rect, shown(brush_.colour));
        return;
    }
    QPen pen = shownPen();
    pen.setStyle(pen_.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    P()->setPen(pen);
    P()->setBrush(shownBrush());
    P()->drawRect(rect.adjusted(0, 0, -1, -1));
}

void DeviceContext::RoundRect(const QRect& rect, int ellipseWidth, int ellipseHeight) {
    begin();
    if (!P() || rect.isEmpty()) return;
    selectPenAndBrush();
    // The caller gives full corner diameters while Qt takes radii, so an ellipse width of 10
    // becomes 5.0.
    P()->drawRoundedRect(rect.adjusted(0, 0, -1, -1), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

void DeviceContext::Ellipse(const QRect& rect) {
    begin();
    if (!P() || rect.isEmpty()) return;
    selectPenAndBrush();
    P()->drawEllipse(rect.adjusted(0, 0, -1, -1));
}

void DeviceContext::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void DeviceContext::LineTo(int x, int y) {
    begin();
    QPoint to(x, y);
    if (P() && pen_.style != PenStyle::Null && to != current_) {
        // The end point itself is not drawn.
        QPoint last = to;
        int dx = to.x() - current_.x(), dy = to.y() - current_.y();
        // The step back follows the direction of travel: from (0, 0) to (5, 0) last is (4, 0), and
        // from (5, 0) to (0, 0) it is (1, 0).
        if (dy == 0) last.rx() -= dx > 0 ? 1 : -1;
        else if (dx == 0) last.ry() -= dy > 0 ? 1 : -1;
        QPen pen = shownPen();
        pen.setStyle(pen_.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        P()->setPen(pen);
        if (pen_.width <= 1) {
            P()->drawLine(current_, last);
        } else {
            // A flat cap ends a wide stroke at the given point, so no step back is taken here.
            P()->drawLine(current_, to);
        }
    }
    // The position moves even if nothing was drawn, so a chain of LineTo calls stays connected
    // through a null pen.
    current_ = to;
}

// Inverting the same rectangle twice restores it.
void DeviceContext::InvertRect(const QRect& rect) {
    if (!image_) {
        begin();
        if (!P()) return;
        P()->save();
        P()->setCompositionMode(QPainter::RasterOp_NotDestination);
        // This raster operation uses only the destination, so the fill colour has no effect on the
        // result.
        P()->fillRect(rect, Qt::white);
        P()->restore();
        return;
    }
    end();
    // Direct pixel access bypasses the painter's clip, so the clip is applied to the rectangle
    // here.
    invertImagePixels(toDevice(clip_ ? rect.intersected(*clip_) : rect));
}

void DeviceContext::DrawFocusRect(const QRect& rect) {
    if (rect.isEmpty()) return;
    // The set keeps each point once. A corner belongs to two edges, and in a rectangle one pixel
    // high the top and bottom edges coincide; a point inverted twice would vanish.
    std::set<std::pair<int, int>> outline;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        outline.insert({x, rect.top()});
        outline.insert({x, rect.bottom()});
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        outline.insert({rect.left(), y});
        outline.insert({rect.right(), y});
    }
    if (!image_) {
        begin();
        if (!P()) return;
        P()->save();
        P()->setCompositionMode(QPainter::RasterOp_NotDestination);
        for (auto [x, y] : outline)
            if (((x + y) & 1) == 0) P()->fillRect(QRect(x, y, 1, 1), Qt::white);
        P()->restore();
        return;
    }
    end();
    for (auto [x, y] : outline) {
        // Only points with an even coordinate sum are inverted, giving a dotted line. A 4 x 3
        // rectangle at (0, 0) has 10 outline points, of which 5 are inverted. The pattern depends
        // on coordinates alone, so drawing the same rectangle again removes it.
        if (((x + y) & 1) != 0) continue;
        if (clip_ && !clip_->contains(x, y)) continue;
        invertImagePixels(toDevice(QRect(x, y, 1, 1)));
    }
}

void DeviceContext::invertImagePixels(const QRect& pixels) {
    const QRect area = pixels.intersected(image_->rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) line[x] = (line[x] ^ 0x00FFFFFFu) | 0xFF000000u;
    }
}

// Gives an invalid QColor for a context without an image and for a point outside it. On a scaled
// image it reads the top left pixel of the logical pixel's block.
QColor DeviceContext::GetPixel(int x, int y) const {
    if (!image_) return QColor();
    const QPoint d = toDevice(QRect(x, y, 1, 1)).topLeft();
    if (!image_->rect().contains(d)) return QColor();
    return QColor::fromRgb(image_->pixel(d));
}

void DeviceContext::SetPixel(int x, int y, const QColor& colour) {
    if (!image_) return;
    end();
    if (clip_ && !clip_->contains(x, y)) return;
    // One logical pixel may be several image pixels; at ratio 2 this writes a 2 x 2 block, less
    // any part beyond the image.
    const QRect pixels = toDevice(QRect(x, y, 1, 1)).intersected(image_->rect());
    const QRgb value = Rgb(shown(colour));
    for (int dy = pixels.top(); dy <= pixels.bottom(); ++dy)
        for (int dx = pixels.left(); dx <= pixels.right(); ++dx) image_->setPixel(dx, dy, value);
}

// Both edges are rounded, and the size is their difference, so neighbouring rectangles meet
// without gap or overlap. At ratio 1.5, logical columns 0, 1 and 2 cover image pixels 0-1, 2 and
// 3-4.
QRect DeviceContext::toDevice(const QRect& r) const {
    const QPointF from = QPointF(r.topLeft() - origin_) * ratio_;
    const QPointF to = QPointF(r.topLeft() - origin_ + QPoint(r.width(), r.height())) * ratio_;
    const QPoint a(qRound(from.x()), qRound(from.y()));
    const QPoint b(qRound(to.x()), qRound(to.y()));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QImage DeviceContext::sampledSource(const DeviceContext& src, const QRect& srcLogical, QSize size) const {
    QImage block(size, QImage::Format_ARGB32);
    // Alpha 0 marks block pixels that have no source pixel. Those found in the source are written
    // with full alpha, so applyOnPixels can skip the rest and leave the target as it was.
    block.fill(0);
    const QImage& s = *src.image_;
    const QRect from = src.toDevice(srcLogical);  // source pixels, perhaps partly outside s
    if (from.isEmpty() || size.isEmpty()) return block;
    const QRgb srcBk = Rgb(src.bkColour_);
    const QRgb dstBk = Rgb(bkColour_);
    const QRgb dstText = Rgb(textColour_);
    for (int y = 0; y < size.height(); ++y) {
        // Nearest sampling without smoothing: stretching 10 rows to 20 makes block row 5 read
        // source row 2. The product is formed in 64 bits so that large sizes cannot overflow.
        const int sy = from.top() + static_cast<int>(static_cast<long long>(y) * from.height() / size.height());
        if (sy < 0 || sy >= s.height()) continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(s.constScanLine(sy));
        QRgb* out = reinterpret_cast<QRgb*>(block.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int sx = from.left() + static_cast<int>(static_cast<long long>(x) * from.width() / size.width());
            if (sx < 0 || sx >= s.width()) continue;
            QRgb p = in[sx] | 0xFF000000u;
            // From monochrome to colour, white takes this context's background colour and black
            // its text colour. From colour to monochrome, only an exact match with the source's
            // background colour becomes white. Between contexts of the same kind pixels pass
            // unchanged.
            if (src.monochrome_ && !monochrome_)
                p = (p & 0x00FFFFFFu) == 0x00FFFFFFu ? dstBk : dstText;
            else if (!src.monochrome_ && monochrome_)
                p = p == srcBk ? White : Black;
            out[x] = p | 0xFF000000u;
        }
    }
    return block;
}

bool DeviceContext::applyOp(const QRect& logical, const QImage& block, PixelOp op) {
    if (image_) {
        applyOnPixels(logical, block, op);
        return true;
    }
    return applyOnDevice(logical, block, op);
}

void DeviceContext::applyOnPixels(const QRect& logical, const QImage& block, PixelOp op) {
    // The painter is closed before the scan lines are written, so the two never work on the image
    // at once.
    end();
    const QRect target = toDevice(logical);
    const std::optional<QRect> clip = clip_ ? std::optional<QRect>(toDevice(*clip_)) : std::nullopt;
    for (int row = 0; row < target.height(); ++row) {
        const int dy = target.top() + row;
        if (dy < 0 || dy >= image_->height()) continue;
        QRgb* line = reinterpret_cast<QRgb*>(image_->scanLine(dy));
        const QRgb* in = block.isNull() || row >= block.height()
                             ? nullptr
                             : reinterpret_cast<const QRgb*>(block.constScanLine(row));
        for (int col = 0; col < target.width(); ++col) {
            const int dx = target.left() + col;
            if (dx < 0 || dx >= image_->width()) continue;
            if (clip && !clip->contains(dx, dy)) continue;
            QRgb s = 0;
            // A null block means the operator needs no source and s stays 0. Otherwise pixels
            // beyond the block, or with alpha 0, leave the target untouched.
            if (!block.isNull()) {
                if (!in || col >= block.width() || qAlpha(in[col]) == 0) continue;  // outside the source
                s = in[col];
            }
            QRgb v = Combine(s, line[dx], op);
            // Keeps the rule that a monochrome image holds only pure black and white; the
            // comparison spares the conversion for pixels that already comply.
            if (monochrome_ && v != White && v != Black) v = Rgb(ToMono(QColor::fromRgb(v)));
            line[dx] = v;
        }
    }
}

bool DeviceContext::applyOnDevice(const QRect& logical, const QImage& block, PixelOp op) {
    // Devices without pixels take plain copies only.
    begin();
    if (!P()) return false;
    if (op == PixelOp::Copy && !block.isNull()) {
        P()->drawImage(logical, block);
        return true;
    }
    if (op == PixelOp::CopyInverted && !block.isNull()) {
        QImage inverted = block;
        // InvertRgb leaves alpha alone, so parts without a source stay transparent.
        inverted.invertPixels(QImage::InvertRgb);
        P()->drawImage(logical, inverted);
        return true;
    }
    if (op == PixelOp::FillBlack || op == PixelOp::FillWhite) {
        P()->fillRect(logical, op == PixelOp::FillBlack ? Qt::black : Qt::white);
        return true;
    }
    // The remaining operators would have to read the target's pixels; nothing is drawn and the
    // caller learns it from false.
    return false;
}

bool DeviceContext::CopyPixels(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, PixelOp op) {
    return CopyPixelsScaled(x, y, w, h, src, sx, sy, w, h, op);
}

bool DeviceContext::CopyPixelsScaled(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw,
                                     int sh, PixelOp op) {
    // Negative sizes are refused rather than taken as a request to mirror.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    const QRect logical(x, y, w, h);
    if (!NeedsSource(op)) return applyOp(logical, QImage(), op);
    if (!src.image_ || src.image_->isNull()) return false;
    // On an image the block gets one pixel for each target pixel, so applyOnPixels can pair them
    // without scaling. Sampling finishes before the first write, so source and target may overlap
    // in the same image.
    const QSize pixels = image_ ? toDevice(logical).size() : logical.size();
    return applyOp(logical, sampledSource(src, QRect(sx, sy, sw, sh), pixels), op);
}

// Placed at its logical size, so a bitmap of 200 image pixels at ratio 2 covers 100 logical
// pixels. A monochrome bitmap on a colour context is drawn in the current text and background
// colours.
bool DeviceContext::DrawBitmap(int x, int y, const Bitmap& bitmap) {
    if (bitmap.IsNull()) return false;
    Bitmap& source = const_cast<Bitmap&>(bitmap);  // a source context only reads
    DeviceContext src(source);
    return CopyPixels(x, y, bitmap.Width(), bitmap.Height(), src, 0, 0, PixelOp::Copy);
}

// On an image context the reference lasts only until the next call that works on pixels directly,
// such as SetPixel or CopyPixels, since those close the painter.
QPainter& DeviceContext::Painter() {
    begin();
    if (!P()) {
        // A context without a surface draws nowhere.
        static QImage nowhere(1, 1, QImage::Format_RGB32);
        painter_ = std::make_unique<QPainter>(&nowhere);
    }
    return *P();
}

}  // namespace fw
