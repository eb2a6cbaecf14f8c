// Bitmaps: loading XPM pictures, colour and monochrome buffers.
#include "framework/Bitmap.h"

#include "framework/DeviceContext.h"
#include "platform/Files.h"

#include <QFile>
#include <QtMath>

#include <algorithm>

namespace fw {

namespace {

// Colour with every transparent XPM pixel ("None") made white.
QImage Opaque(const QImage& source) {
    if (source.isNull()) return {};
    QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Alpha below 128 counts as transparent: 0x7F123456 becomes white, while 0x80123456
        // becomes 0xFF123456. The top byte is forced to FF because Format_RGB32 expects it.
        for (int x = 0; x < argb.width(); ++x) o[x] = qAlpha(in[x]) < 128 ? 0xFFFFFFFFu : (in[x] | 0xFF000000u);
    }
    return out;
}

}  // namespace

// Converts into a local first, so a null image returns false and leaves the current picture and
// its monochrome flag as they were.
bool Bitmap::FromImage(const QImage& image) {
    QImage converted = Opaque(image);
    if (converted.isNull()) return false;
    image_ = converted;
    monochrome_ = false;
    return true;
}

bool Bitmap::LoadXpmFile(std::string_view path) {
    std::string resolved = platform::FindExistingFile(path);
    if (resolved.empty()) return false;
    QFile file(QString::fromStdString(resolved));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    return LoadXpmText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool Bitmap::LoadXpmData(const char* const* xpm) {
    if (!xpm || !xpm[0]) return false;
    return FromImage(QImage(xpm));
}

bool Bitmap::LoadXpmText(std::string_view text) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(text.data()), static_cast<int>(text.size()), "XPM"))
        return false;
    return FromImage(image);
}

// Sizes are in device pixels, each side 1 to 16384; a refused size keeps the old image. The fill
// is needed because a new QImage's pixels are uninitialised.
bool Bitmap::CreateColor(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(Qt::black);
    monochrome_ = false;
    return true;
}

// The buffer is still RGB32; only the flag marks it monochrome. It is set last because CreateColor
// clears it.
bool Bitmap::CreateMonochrome(int w, int h) {
    if (!CreateColor(w, h)) return false;
    monochrome_ = true;
    return true;
}

bool Bitmap::CreateCompatible(const DeviceContext& dc, int w, int h) {
    const qreal ratio = dc.PixelRatio();
    if (w <= 0 || h <= 0) return false;
    // Rounded up so the buffer covers the whole logical area: at ratio 1.5, a width of 101 gives
    // 152 pixels, and Width() rounds 152 / 1.5 back to 101.
    const int pw = qCeil(w * ratio), ph = qCeil(h * ratio);
    if (!(dc.IsMonochrome() ? CreateMonochrome(pw, ph) : CreateColor(pw, ph))) return false;
    // Must follow creation, since CreateColor replaces image_ with a new QImage whose ratio is 1.
    image_.setDevicePixelRatio(ratio);
    return true;
}

int Bitmap::Width() const { return qRound(image_.width() / PixelRatio()); }
int Bitmap::Height() const { return qRound(image_.height() / PixelRatio()); }
qreal Bitmap::PixelRatio() const { return image_.isNull() ? 1.0 : std::max<qreal>(1.0, image_.devicePixelRatio()); }

void Bitmap::Reset() {
    image_ = QImage();
    monochrome_ = false;
}

}  // namespace fw
