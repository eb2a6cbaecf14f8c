// Bitmaps the program draws with: colour pictures loaded from XPM, monochrome masks, off-screen copies.
#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace fw {

class DeviceContext;

// A bitmap of colour (24-bit RGB) or monochrome pixels. Monochrome pixels are 1 (white) or 0
// (black); they are kept as pure white and black RGB pixels with the monochrome flag set.
class Bitmap {
public:
    Bitmap() = default;

    // From an XPM file at path (found whatever the case of its name); false when it cannot be
    // read or parsed. XPM pixels of colour "None" become white.
    bool LoadXpmFile(std::string_view path);
    // From XPM data compiled into the program (the usual "static const char* name[]" array).
    bool LoadXpmData(const char* const* xpm);
    // From XPM text held in memory.
    bool LoadXpmText(std::string_view text);
    // From an image (any format, converted to colour).
    bool FromImage(const QImage& image);

    // A colour bitmap of w x h pixels, all black; false for sizes <= 0.
    bool CreateColor(int w, int h);
    // A monochrome bitmap of w x h pixels, all 0 (black); false for sizes <= 0.
    bool CreateMonochrome(int w, int h);
    // A bitmap of the kind dc draws on: monochrome when dc is monochrome, and with dc's device
    // pixel ratio (w x h logical pixels, each of ratio x ratio image pixels).
    bool CreateCompatible(const DeviceContext& dc, int w, int h);

    void Reset();
    bool IsNull() const { return image_.isNull(); }
    // The size in logical pixels, and the image pixels per logical pixel (1 but for bitmaps
    // made compatible with a context of a scaled screen).
    int Width() const;
    int Height() const;
    qreal PixelRatio() const;
    bool IsMonochrome() const { return monochrome_; }

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

private:
    QImage image_;  // Format_RGB32
    bool monochrome_ = false;
};

}  // namespace fw
