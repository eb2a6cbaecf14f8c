// The device context the program draws with: text, shapes, inversion, and pixel copies that combine source and destination.
#pragma once

#include "framework/Bitmap.h"
#include "platform/windowing/ControlPanel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class QPaintDevice;

namespace fw {

// How a pixel copy combines each source pixel S with the destination pixel D it lands on.
enum class PixelOp {
    Copy,          // S
    Xor,           // S xor D
    And,           // S and D
    Or,            // S or D
    AndNotDest,    // S and not D
    CopyInverted,  // not S
    InvertDest,    // not D (no source)
    FillBlack,     // 0 (no source)
    FillWhite,     // every bit 1 (no source)
};

enum class BackgroundMode { Opaque, Transparent };

enum class PenStyle { Solid, Dot, Null };
struct Pen {
    QColor colour = Qt::black;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

struct Brush {
    QColor colour = Qt::white;
    bool null = false;   // a hollow brush: shapes are not filled
};

struct TextMetrics {
    int height = 0;           // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int avgCharWidth = 0;
    int maxCharWidth = 0;     // the widest of the characters 0x20..0xFF
};

// Formats of DrawText (bit flags).
enum TextFormat : unsigned {
    TextLeft = 0,
    TextCenter = 1u << 0,
    TextRight = 1u << 1,
    TextTop = 0,
    TextVCenter = 1u << 2,
    TextBottom = 1u << 3,
    TextSingleLine = 1u << 4,
    TextWordBreak = 1u << 5,
    TextNoClip = 1u << 6,
    TextExpandTabs = 1u << 7,
};

// A drawing surface in logical pixels that keeps its drawing state between calls: text colour
// (black), background colour (white), background mode (opaque), font, pen (black, 1 pixel) and
// brush (white).
//
// Over an image (a memory context selecting a Bitmap, or an owner-draw or paint canvas) every
// operation works on exact pixels, the pixel copies and the way they combine pixels included.
// Over another paint device (a printer) it draws; reading pixels and copies from it fail.
//
// Device pixel ratio: an image may carry more pixels than logical ones (a canvas of a screen
// scaled by 2 has 2 x 2 pixels for each logical pixel). Coordinates stay logical; text and
// shapes are drawn at the full resolution; pixel operations work on every pixel a logical
// pixel covers (SetPixel fills them all, GetPixel reads the top-left one). A copy between
// contexts of different ratios scales the picture by nearest pixels, without smoothing: a
// bitmap of ratio 1 copied onto a canvas of ratio 2 has each pixel doubled both ways.
//
// Monochrome/colour conversion in copies:
//   colour source -> monochrome destination: a source pixel equal to the SOURCE context's
//     background colour becomes 1 (white), every other pixel 0 (black);
//   monochrome source -> colour destination: 1 becomes the DESTINATION context's background
//     colour, 0 its text colour.
// The PixelOp is then applied bitwise on the 24-bit RGB values.
class DeviceContext {
public:
    // Over an image; origin is the logical point that image pixel (0, 0) shows. Image kept RGB32.
    explicit DeviceContext(QImage& image, QPoint origin = QPoint(0, 0), bool monochrome = false);
    // A memory context selecting bitmap (drawing goes into it).
    explicit DeviceContext(Bitmap& bitmap);
    // Over another paint device (a printer, a widget during its paint event).
    explicit DeviceContext(QPaintDevice& device);
    // Over a painter that is already active (a print job's); the painter is not ended here.
    explicit DeviceContext(QPainter& painter);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    bool IsMonochrome() const { return monochrome_; }
    bool HasPixels() const { return image_ != nullptr; }
    // Image pixels per logical pixel (1 for contexts without pixels).
    qreal PixelRatio() const { return ratio_; }
    QPoint Origin() const { return origin_; }
    // The logical rectangle the context covers.
    QRect Bounds() const;

    // State; each setter returns the previous value.
    QColor SetTextColor(const QColor& colour);
    QColor GetTextColor() const { return textColour_; }
    QColor SetBkColor(const QColor& colour);
    QColor GetBkColor() const { return bkColour_; }
    BackgroundMode SetBkMode(BackgroundMode mode);
    BackgroundMode GetBkMode() const { return bkMode_; }
    QFont SelectFont(const QFont& font);
    const QFont& GetFont() const { return font_; }
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    // Limits drawing to rect (logical); an empty optional removes the limit.
    void SetClipRect(std::optional<QRect> rect);

    // Text. Positions are the top-left corner of the text's cell.
    TextMetrics GetTextMetrics() const;
    QSize GetTextExtent(std::string_view text) const;
    // Text in the text colour; in opaque mode its cell is filled with the background colour.
    void DrawTextAt(int x, int y, std::string_view text);
    // Text at (x, y) tied to rect. With opaque: fills rect with the background colour first; with
    // clipped: keeps the text inside rect. The text is drawn transparently over the filled rectangle.
    void DrawTextInRect(int x, int y, const QRect& rect, std::string_view text, bool opaque, bool clipped);
    // Text formatted in rect (TextFormat flags); returns the height of the drawn text.
    int DrawText(std::string_view text, const QRect& rect, unsigned format);

    // Shapes. Rectangles are [left, right) x [top, bottom), the right and bottom edges excluded:
    // the outline lies inside rect, with the pen, and the inside is filled with the brush.
    void FillRect(const QRect& rect, const QColor& colour);
    void FrameRect(const QRect& rect, const QColor& colour);
    void Rectangle(const QRect& rect);
    void RoundRect(const QRect& rect, int ellipseWidth, int ellipseHeight);
    void Ellipse(const QRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);   // excludes the end point
    // Inverts every pixel of rect (each colour bit flipped).
    void InvertRect(const QRect& rect);
    // The dotted focus rectangle, drawn by inverting every other pixel of its outline, so that
    // drawing it twice removes it.
    void DrawFocusRect(const QRect& rect);

    // Pixels (image contexts only; others return an invalid colour / do nothing).
    QColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const QColor& colour);

    // Copies w x h pixels from src at (sx, sy) to (x, y) with op. Pixels outside either context
    // are left alone. False when src has no pixels or this context cannot take the operation.
    bool CopyPixels(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, PixelOp op);
    // The same, scaling the source rectangle to the destination one (nearest pixel).
    bool CopyPixelsScaled(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw,
                          int sh, PixelOp op);
    // Draws a bitmap as a plain copy (conversion rules as for CopyPixels with Copy).
    bool DrawBitmap(int x, int y, const Bitmap& bitmap);

    // The painter underneath (for what the wrapper does not offer). Image contexts flush their
    // pending pixel work first.
    QPainter& Painter();

private:
    void begin();
    void end();
    void applyState();
    // Colours as this context shows them: black or white on a monochrome context.
    QColor shown(const QColor& colour) const;
    // The selected pen (at least one pixel wide, solid) and brush in the colours shown.
    QPen shownPen() const;
    QBrush shownBrush() const;
    // Sets the painter's pen (none for a null pen) and brush for a filled shape.
    void selectPenAndBrush();
    // The image pixels a logical rectangle covers (not limited to the image).
    QRect toDevice(const QRect& r) const;
    // Flips every colour bit of the image pixels in `pixels` (image pixels, limited to the image).
    void invertImagePixels(const QRect& pixels);
    // Applies op with a block of source pixels (one per image pixel of the destination
    // rectangle `logical`; null for operations without a source).
    bool applyOp(const QRect& logical, const QImage& block, PixelOp op);
    // applyOp over an image, pixel by pixel within the clip.
    void applyOnPixels(const QRect& logical, const QImage& block, PixelOp op);
    // applyOp over a device without pixels: plain, inverted or filled copies only.
    bool applyOnDevice(const QRect& logical, const QImage& block, PixelOp op);
    // The source rectangle srcLogical of src, in the destination's kind, sampled to `size`
    // pixels by nearest pixels; pixels outside the source have alpha 0.
    QImage sampledSource(const DeviceContext& src, const QRect& srcLogical, QSize size) const;

    QImage* image_ = nullptr;
    QPaintDevice* device_ = nullptr;
    QPoint origin_;
    qreal ratio_ = 1.0;
    bool monochrome_ = false;
    std::unique_ptr<QPainter> painter_;
    QPainter* external_ = nullptr;
    bool externalReady_ = false;
    QPainter* P() const { return external_ ? external_ : painter_.get(); }
    QColor textColour_ = Qt::black;
    QColor bkColour_ = Qt::white;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
    QFont font_;
    Pen pen_;
    Brush brush_;
    std::optional<QRect> clip_;
    QPoint current_;
};

// The font a fresh image context starts with: a bold sans-serif face 13 pixels high. Contexts
// over other devices (printers) start with a 10-point fixed-pitch font, like a printer's own.
QFont SystemFont();
QFont DeviceDefaultFont();

// One owner-draw request handed to a view or dialog: the item and a context to draw it with.
struct DrawItemInfo {
    int controlId = 0;
    int itemIndex = -1;
    std::intptr_t itemData = 0;
    QRect rect;
    platform::DrawAction action = platform::DrawAction::Entire;
    bool selected = false;
    bool focused = false;
    bool disabled = false;
    DeviceContext* dc = nullptr;
};

}  // namespace fw
