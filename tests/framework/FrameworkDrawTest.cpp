// Tests of the device context: combining pixel copies, mono/colour conversion and the transparent draw.
#include "framework/Bitmap.h"
#include "framework/DeviceContext.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

namespace {

using fw::Bitmap;
using fw::DeviceContext;
using fw::PixelOp;

// Checks pixel copies, format conversion and scaled canvases by writing small pictures as rows of
// letters and comparing the result as letters again. Pixels turns letters into an image and Text
// turns an image back, both through the same colour table. DrawTransparent combines the context's
// copy operations into a masked draw, which the plain and the scaled tests share. The scaled tests
// use canvases with two image pixels per logical pixel in each direction, so they can tell logical
// coordinates from real pixels.
constexpr QRgb M = 0xFF00FF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, C = 0x00FFFF, K = 0x000000, W = 0xFFFFFF,
               Y = 0xFFFF00;
// Runs parallel to kLetters: the colour at an index belongs to the letter at the same index, so a
// new colour needs an entry at the same place in both.
const std::vector<QRgb> kColours = {M, R, G, B, C, K, W, Y};
const std::string kLetters = "MRGBCKWY";

// Needs at least one row, rows as long as the first, and only letters from kLetters, because the
// position found is used directly as an index. The alpha byte is added here since the colour
// constants leave it at zero.
QImage Pixels(const std::vector<std::string>& rows) {
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, kColours[kLetters.find(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])] | 0xFF000000u);
    return image;
}

std::string Text(const QImage& image) { return wintest::PixelText(image, kColours, kLetters); }

// The transparent draw the list uses: mask from the top-left colour, then on an off-screen copy
// of the destination picture XOR, mask AND, picture XOR, and one copy back.
void DrawTransparent(Bitmap& picture, Bitmap& mask, DeviceContext& dest, int x, int y) {
    const int w = picture.Width(), h = picture.Height();
    DeviceContext pictureDc(picture);
    // The mask is built on the first draw and kept by the caller, so later draws skip this step. A
    // mask therefore belongs to one picture and must start out null for another.
    if (mask.IsNull()) {
        mask.CreateMonochrome(w, h);
        DeviceContext maskDc(mask);
        // The copy to monochrome turns pixels of the source's background colour into 1. With M at
        // the top left, the row MRRM gives 1001, where 1 means transparent.
        pictureDc.SetBkColor(picture.Image().pixelColor(0, 0));
        maskDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, PixelOp::Copy);
    }
    DeviceContext maskDc(mask);
    Bitmap off;
    off.CreateCompatible(dest, w, h);
    DeviceContext offDc(off);
    offDc.CopyPixels(0, 0, w, h, dest, x, y, PixelOp::Copy);
    // These colours expand the mask in the AND step: 1 becomes white, which keeps the pixel, and 0
    // becomes black, which clears it. Other colours would alter the bits that the second XOR has
    // to restore.
    offDc.SetBkColor(Qt::white);
    offDc.SetTextColor(Qt::black);
    // Over background C, a transparent M pixel goes C^M = Y, Y&W = Y, Y^M = C, so the background
    // returns. An opaque R pixel goes C^R = W, W&K = K, K^R = R, so the picture shows.
    offDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, PixelOp::Xor);
    offDc.CopyPixels(0, 0, w, h, maskDc, 0, 0, PixelOp::And);
    offDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, PixelOp::Xor);
    // The destination is written only here, so no half-combined pixels appear on it.
    dest.CopyPixels(x, y, w, h, offDc, 0, 0, PixelOp::Copy);
}

TEST(FrameworkDraw, TransparentDrawShowsTheBackgroundThroughTransparentPixels) {
    wintest::EnsureQt();
    Bitmap picture;
    ASSERT_TRUE(picture.FromImage(Pixels({"MRRM", "RGGR", "MBBM"})));
    Bitmap mask;
    struct Case { const char* name; std::vector<std::string> background; QPoint origin; QPoint at; const char* expected; };
    // In the clipped case a 4 x 3 picture at 3,2 on a 6 x 4 canvas has room for three columns and
    // two rows. The first of these rows starts with the transparent M, so the background W stays
    // in front of RR.
    const Case cases[] = {
        {"over a plain background", {"CCCCCC", "CCCCCC", "CCCCCC", "CCCCCC"}, {0, 0}, {1, 0},
         "CCRRCC\nCRGGRC\nCCBBCC\nCCCCCC\n"},
        {"over a patterned background, clipped at the edge", {"KWYKWY", "YKWYKW", "WYKWYK", "KWYKWY"}, {0, 0}, {3, 2},
         "KWYKWY\nYKWYKW\nWYKWRR\nKWYRGG\n"},
        {"in a canvas whose pixel 0,0 is the logical point 10,20", {"CCCC", "CCCC", "CCCC"}, {10, 20}, {10, 20},
         "CRRC\nRGGR\nCBBC\n"},
    };
    // The mask lives outside the loop, so the second and third case draw with the one made in the
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = Pixels(c.background);
        DeviceContext dest(target, c.origin);
        DrawTransparent(picture, mask, dest, c.at.x(), c.at.y());
        EXPECT_EQ(Text(target), c.expected);
    }
    EXPECT_TRUE(mask.IsMonochrome());
    EXPECT_EQ(Text(mask.Image()), "WKKW\nKKKK\nWKKW\n");
}

TEST(FrameworkDraw, CopiesConvertBetweenMonochromeAndColourByTheContextColours) {
    wintest::EnsureQt();
    Bitmap mono;
    mono.CreateMonochrome(4, 1);
    // Sets pixels 1 and 3 and leaves 0 and 2 as created, so the row holds 0101.
    mono.Image().setPixel(1, 0, 0xFFFFFFFFu);
    mono.Image().setPixel(3, 0, 0xFFFFFFFFu);
    Bitmap colour;
    colour.FromImage(Pixels({"RGRB"}));
    struct Case { const char* name; std::function<std::string()> run; const char* expected; };
    const Case cases[] = {
        {"mono to colour: 1 takes the background colour, 0 the text colour",
         [&] {
             QImage target = Pixels({"CCCC"});
             // For mono to colour it is the destination context whose colours count: 0101 with
             // text blue and background yellow becomes BYBY.
             DeviceContext dest(target);
             dest.SetBkColor(QColor(0xFF, 0xFF, 0x00));
             dest.SetTextColor(QColor(0, 0, 0xFF));
             DeviceContext src(mono);
             dest.CopyPixels(0, 0, 4, 1, src, 0, 0, PixelOp::Copy);
             return Text(target);
         },
         "BYBY\n"},
        {"colour to mono: the source's background colour becomes 1",
         [&] {
             Bitmap out;
             out.CreateMonochrome(4, 1);
             DeviceContext dest(out);
             DeviceContext src(colour);
             // In this direction the source context's background colour decides: the red pixels of
             // RGRB become 1, the others 0.
             src.SetBkColor(QColor(0xFF, 0, 0));
             dest.CopyPixels(0, 0, 4, 1, src, 0, 0, PixelOp::Copy);
             return Text(out.Image());
         },
         "WKWK\n"},
        {"XOR, AND and OR combine the bits",
         [&] {
             QImage target = Pixels({"CCCC"});
             DeviceContext dest(target);
             DeviceContext src(colour);
             dest.CopyPixels(0, 0, 1, 1, src, 0, 0, PixelOp::Xor);   // C ^ R = W
             dest.CopyPixels(1, 0, 1, 1, src, 1, 0, PixelOp::And);   // C & G = G
             dest.CopyPixels(2, 0, 1, 1, src, 2, 0, PixelOp::Or);    // C | R = W
             dest.CopyPixels(3, 0, 1, 1, src, 0, 0, PixelOp::Copy);  // R
             return Text(target);
         },
         "WGWR\n"},
        {"inverting twice restores; a focus rectangle drawn twice vanishes",
         [&] {
             QImage target = Pixels({"RGB", "CKW"});
             DeviceContext dc(target);
             dc.InvertRect(QRect(0, 0, 3, 1));
             std::string once = Text(target);
             dc.InvertRect(QRect(0, 0, 3, 1));
             // In a rectangle two pixels high every pixel lies on the outline. Those with an even
             // x + y are 0,0 and 2,0 and 1,1, so R turns to C, B to Y and K to W.
             dc.DrawFocusRect(QRect(0, 0, 3, 2));
             std::string focused = Text(target);
             dc.DrawFocusRect(QRect(0, 0, 3, 2));
             return once + focused + Text(target);
         },
         "CMY\nCKW\n"   // inverted first row
         "CGY\nCWW\n"   // pixels of the outline with x + y even inverted
         "RGB\nCKW\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(FrameworkDraw, XpmPicturesLoadFromDataTextAndFiles) {
    wintest::EnsureQt();
    // The header gives width 3, height 2, three colours and one character per pixel; three colour
    // lines and two pixel rows follow.
    static const char* const xpm[] = {"3 2 3 1", "m c #FF00FF", "r c #FF0000", ". c None", "mrm", "r.r"};
    Bitmap fromData;
    ASSERT_TRUE(fromData.LoadXpmData(xpm));
    EXPECT_EQ(Text(fromData.Image()), "MRM\nRWR\n");  // "None" becomes white
    Bitmap bad;
    EXPECT_FALSE(bad.LoadXpmText("not an xpm"));
    EXPECT_FALSE(bad.LoadXpmFile("/nonexistent/picture.xpm"));
    EXPECT_TRUE(bad.IsNull());
}

// A canvas of a screen scaled by 2: w x h logical pixels of 2 x 2 image pixels each.
QImage ScaledCanvas(const std::vector<std::string>& logicalRows) {
    QImage one = Pixels(logicalRows);
    // The fast transformation repeats pixels without blending, so each one still matches a letter
    // of the table.
    QImage two = one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    // Set after scaling, so that the image keeps its doubled pixel count and only its logical size
    // is halved.
    two.setDevicePixelRatio(2);
    return two;
}

TEST(FrameworkDraw, ScaledCanvasKeepsLogicalCoordinatesAndDoublesPicturesCrisply) {
    wintest::EnsureQt();
    Bitmap picture;
    ASSERT_TRUE(picture.FromImage(Pixels({"MRRM", "RGGR", "MBBM"})));
    Bitmap mask;
    QImage canvas = ScaledCanvas({"CCCCCC", "CCCCCC", "CCCCCC", "CCCCCC"});
    {
        DeviceContext dc(canvas);
        EXPECT_EQ(dc.PixelRatio(), 2.0);
        EXPECT_EQ(wintest::RectText(dc.Bounds()), "0,0 6x4");
        // The off-screen copy of the transparent draw has the canvas's ratio.
        Bitmap off;
        // The size is asked for in logical pixels: the width stays 4 while the image behind it
        // gets 4 * 2 = 8 pixels.
        ASSERT_TRUE(off.CreateCompatible(dc, 4, 3));
        EXPECT_EQ(off.Width(), 4);
        EXPECT_EQ(off.Image().width(), 8);
        DrawTransparent(picture, mask, dc, 1, 0);
        // Pixel work on logical pixels covers their 2 x 2 image pixels.
        dc.SetPixel(0, 3, QColor(Qt::yellow));
        // Logical 1,1 is the picture's pixel 0,1, since the picture was drawn at 1,0; that pixel
        // is R.
        EXPECT_EQ(dc.GetPixel(1, 1), QColor(Qt::red));
        // Inverts logical pixels 4 and 5 of the last row from C to R, which gives the four R at
        // the end of the last two image rows.
        dc.InvertRect(QRect(4, 3, 2, 1));
    }
    EXPECT_EQ(Text(canvas),
              "CCCCRRRRCCCC\nCCCCRRRRCCCC\n"
              "CCRRGGGGRRCC\nCCRRGGGGRRCC\n"
              "CCCCBBBBCCCC\nCCCCBBBBCCCC\n"
              "YYCCCCCCRRRR\nYYCCCCCCRRRR\n");
}

TEST(FrameworkDraw, ScaledCanvasCopiesBackToPlainPixelsAndStretches) {
    wintest::EnsureQt();
    QImage canvas = ScaledCanvas({"RG", "BY"});
    Bitmap plain;
    ASSERT_TRUE(plain.CreateColor(2, 2));
    Bitmap stretched;
    ASSERT_TRUE(stretched.CreateColor(4, 2));
    {
        DeviceContext from(canvas);
        DeviceContext to(plain);
        // The 4 x 4 image pixels of the canvas shrink back to 2 x 2, because the source is also
        // measured in logical pixels.
        EXPECT_TRUE(to.CopyPixels(0, 0, 2, 2, from, 0, 0, PixelOp::Copy));
        DeviceContext wide(stretched);
        // Twice the width at the same height repeats each source pixel once sideways, so RG
        // becomes RRGG.
        EXPECT_TRUE(wide.CopyPixelsScaled(0, 0, 4, 2, from, 0, 0, 2, 2, PixelOp::Copy));
    }
    EXPECT_EQ(Text(plain.Image()), "RG\nBY\n");
    EXPECT_EQ(Text(stretched.Image()), "RRGG\nBBYY\n");
}

TEST(FrameworkDraw, ScaledCanvasDrawsTextAtFullResolution) {
    wintest::EnsureQt();
    QImage canvas(120, 40, QImage::Format_RGB32);
    // Leaves 60 x 20 logical pixels to draw on.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::white);
    {
        DeviceContext dc(canvas);
        dc.SetBkMode(fw::BackgroundMode::Transparent);
        dc.DrawTextAt(2, 2, "Wow");
    }
    // A text blown up from whole logical pixels would have its edges only on even image
    // pixels; drawn at full resolution some 2 x 2 blocks are mixed.
    int mixed = 0, dark = 0;
    // Steps by two from zero, so each block is exactly one logical pixel; the y + 1 and x + 1
    // limits keep its far corner inside the image.
    for (int y = 0; y + 1 < canvas.height(); y += 2)
        for (int x = 0; x + 1 < canvas.width(); x += 2) {
            const QRgb a = canvas.pixel(x, y), b = canvas.pixel(x + 1, y), c = canvas.pixel(x, y + 1), d = canvas.pixel(x + 1, y + 1);
            // A block counts as mixed when its four pixels are not all equal, which enlarged whole
            // pixels could not produce.
            if (!(a == b && b == c && c == d)) ++mixed;
            if (qGray(a) < 128) ++dark;
        }
    EXPECT_GT(dark, 5) << "the text is drawn";
    EXPECT_GT(mixed, 5);
}

}  // namespace

