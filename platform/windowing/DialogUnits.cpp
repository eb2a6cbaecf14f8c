// Dialog-unit conversion and the mapping of template fonts onto this desktop's fonts.
#include "platform/windowing/DialogUnits.h"

#include "platform/Text.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace platform {

// Turns template measures into pixels: a face name and point size become a font, the font's
// metrics become base units, and those units scale positions and sizes. The scaling goes through
// MulDivRound, which works on 64-bit magnitudes and puts the sign back last, so that adding half
// the divisor rounds halves away from zero. For example, 8 points give (768 + 36) / 72 = 11
// pixels, and -3 * 6 / 4 gives -((18 + 2) / 4) = -5.
int MulDivRound(int a, int b, int c) {
    if (c == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    bool negative = (product < 0) != (c < 0);
    std::int64_t num = product < 0 ? -product : product;
    std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
    std::int64_t q = (num + den / 2) / den;
    return static_cast<int>(negative ? -q : q);
}

namespace {

bool Installed(const char* family) {
    return QFontDatabase::families().contains(QString::fromLatin1(family), Qt::CaseInsensitive);
}

}  // namespace

std::string MappedFontFamily(const std::string& faceName) {
    std::string face = platform::LowerAscii(faceName);
    if (face == "ms sans serif" || face == "helv" || face == "ms shell dlg" || face == "system")
        return "DejaVu Sans Condensed";
    if (face == "arial" || face == "helvetica")
        return Installed("Liberation Sans") ? "Liberation Sans" : "DejaVu Sans";
    if (face == "times new roman" || face == "tms rmn" || face == "times")
        return Installed("Liberation Serif") ? "Liberation Serif" : "DejaVu Serif";
    return "DejaVu Sans";
}

QFont TemplateFont(const std::string& faceName, int pointSize) {
    QFont font(QString::fromStdString(MappedFontFamily(faceName)));
    // A size of zero or less counts as 8 points.
    int pixels = MulDivRound(pointSize > 0 ? pointSize : 8, 96, 72);
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

BaseUnits MeasureBaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits units;
    // A total width of 286 gives 286 / 26 = 11, then (11 + 1) / 2 = 6. The lower bound of 1 keeps
    // converted positions from all collapsing to 0.
    units.cx = std::max(1, (width / 26 + 1) / 2);
    units.cy = std::max(1, metrics.height());
    return units;
}

int DialogXToPixels(int x, const BaseUnits& units) { return MulDivRound(x, units.cx, 4); }
int DialogYToPixels(int y, const BaseUnits& units) { return MulDivRound(y, units.cy, 8); }

// Width and height are converted on their own, so a control's size does not vary with its
// position. The right edge can therefore differ from the converted edge: with cx 6, x 1 and width
// 1 give 2 + 2 = 4, while x 2 gives 3.
QRect DialogToPixels(const QRect& du, const BaseUnits& units) {
    return QRect(DialogXToPixels(du.x(), units), DialogYToPixels(du.y(), units),
                 DialogXToPixels(du.width(), units), DialogYToPixels(du.height(), units));
}

}  // namespace platform
