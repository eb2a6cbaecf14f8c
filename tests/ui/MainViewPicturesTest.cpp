// Tests of the list pictures: their images, the transparent drawing, the picture set by PicSz.
#include "MainViewTestSupport.h"

#include "core/Wording.h"
#include "framework/DeviceContext.h"
#include "ui/TransparentBitmap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using viewtest::LoadBitmapResource;
using viewtest::Rgb;

// The standard 16 colours of the VGA palette.
const std::set<QRgb>& VgaColours() {
    // Built once, on the first call, and shared by later calls. qRgb gives every entry an alpha of
    // 255, so a pixel must have its alpha forced to 255 before it is looked up here.
    static const std::set<QRgb> colours = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0), qRgb(255, 255, 255)};
    return colours;
}

// Every bitmap id of the picture table, with its size.
std::vector<std::pair<int, QSize>> AllPictureBitmaps() {
    // Each table entry adds two bitmaps, the small one first, with sizes as width by height. Ids
    // are not checked for duplicates.
    std::vector<std::pair<int, QSize>> out;
    for (const auto& e : knot::PictureSet::Table()) {
        out.push_back({e.smallBitmap, QSize(12, 12)});
        out.push_back({e.largeBitmap, QSize(18, 20)});
    }
    return out;
}

TEST(MainViewPictures, EveryPictureHasItsSizeSixteenColoursAndATransparentCorner) {
    apptest::EnsureQtApplication();
    // Pins the table at 20 entries of two bitmaps each. Without it an empty table would let the
    // loop below pass without testing anything.
    ASSERT_EQ(AllPictureBitmaps().size(), 40u);
    for (const auto& [id, size] : AllPictureBitmaps()) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        const fw::Bitmap b = LoadBitmapResource(id);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(b.Width(), size.width());
        EXPECT_EQ(b.Height(), size.height());
        const QImage& image = b.Image();
        // The top-left pixel defines the transparent colour of the whole picture. The alpha is
        // forced to opaque here and for each pixel below, so that only red, green and blue decide
        // a match.
        const QRgb corner = image.pixel(0, 0) | 0xff000000u;
        int transparent = 0;
        std::string foreign;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y) | 0xff000000u;
                // Only the first foreign colour is kept, which gives one readable failure per
                // bitmap instead of one per pixel.
                if (!VgaColours().count(p) && foreign.empty()) foreign = Rgb(p);
                if (p == corner) ++transparent;
            }
        EXPECT_EQ(foreign, "") << "a colour outside the 16 of the palette";
        // A picture has both: a background that shows through and a drawing of its own.
        EXPECT_GE(transparent, image.width());
        // Integer arithmetic: a 12 x 12 picture needs 12 to 128 pixels of the corner colour (144 *
        // 9 / 10 = 129), an 18 x 20 one 18 to 323.
        EXPECT_LT(transparent, image.width() * image.height() * 9 / 10);
    }
}

// The destination of a draw: every pixel a different colour, so that any pixel taken from the
// wrong place shows.
QImage PatternCanvas(int w, int h) {
    QImage canvas(w, h, QImage::Format_RGB32);
    // Red depends on the column and green on the row; 37 and 53 are odd, so neither repeats within
    // 256 steps. Pixel (7, 5) gets red 259 % 256 = 3 and green 265 % 256 = 9. The constant blue of
    // 77 occurs in none of the 16 palette colours, so canvas and picture pixels cannot be
    // confused.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) canvas.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, 77));
    return canvas;
}

// What a transparent draw must leave: the picture where it is not of its corner colour, the
// destination elsewhere and outside the picture. Returns the first differences as text.
std::string CompareDraw(const QImage& before, const QImage& after, const QImage& picture, int x0, int y0) {
    // A null picture has no pixel to read. Its width and height are 0, so the range test below
    // fails everywhere and the whole canvas is expected unchanged.
    const QRgb corner = picture.isNull() ? 0 : picture.pixel(0, 0) | 0xff000000u;
    std::string out;
    int differences = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            QRgb expected = before.pixel(x, y);
            // Canvas position turned into picture position. With x0 = -4, canvas column 0 shows
            // picture column 4; positions off the canvas are not visited, which handles clipped
            // pictures.
            const int px = x - x0, py = y - y0;
            if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height()) {
                const QRgb p = picture.pixel(px, py) | 0xff000000u;
                if (p != corner) expected = p;
            }
            const QRgb got = after.pixel(x, y) | 0xff000000u;
            // The counter goes up only on a mismatch, and past the third it still counts but adds
            // no text.
            if ((expected | 0xff000000u) != got && ++differences <= 3)
                out += "at " + std::to_string(x) + "," + std::to_string(y) + " expected " +
                       Rgb(expected) + " got " + Rgb(got) + "; ";
        }
    if (differences > 3) out += std::to_string(differences) + " differences";
    return out;
}

TEST(MainViewPictures, TransparentDrawShowsTheDestinationThroughTheCornerColour) {
    apptest::EnsureQtApplication();
    struct Case {
        const char* name;
        int x, y;  // where the picture goes on a 40 x 30 canvas
    };
    // The last two places clip even the small pictures: at (33, 24) only 7 columns and 6 rows fit,
    // and at (-4, -3) a 12 x 12 picture keeps 8 columns and 9 rows.
    const Case places[] = {
        {"inside the canvas", 7, 5},
        {"at the origin", 0, 0},
        {"cut by the right and bottom edges", 33, 24},
        {"cut by the left and top edges", -4, -3},
    };
    for (const auto& [id, size] : AllPictureBitmaps()) {
        for (const Case& c : places) {
            SCOPED_TRACE("bitmap " + std::to_string(id) + ", " + c.name);
            // A new object for each place, so every draw is a first draw and has to make its own
            // mask.
            knot::TransparentBitmap picture;
            ASSERT_TRUE(picture.LoadBitmap(id));
            QImage canvas = PatternCanvas(40, 30);
            const QImage before = canvas;
            {
                // The inner block destroys the device context before the canvas is compared.
                fw::DeviceContext dc(canvas);
                picture.DrawTransparent(dc, c.x, c.y);
            }
            EXPECT_EQ(CompareDraw(before, canvas, picture.Picture().Image(), c.x, c.y), "");
        }
    }
}

TEST(MainViewPictures, SizeIsFetchedOnceAndTheMaskIsMadeOnTheFirstDraw) {
    apptest::EnsureQtApplication();
    knot::TransparentBitmap picture;
    EXPECT_FALSE(picture.LoadBitmap(9999)) << "no such bitmap";
    EXPECT_EQ(picture.Width(), 0);
    QImage canvas = PatternCanvas(20, 20);
    {
        fw::DeviceContext dc(canvas);
        picture.DrawTransparent(dc, 0, 0);  // nothing loaded: nothing drawn, no crash
    }
    // The pattern is the same on every call, so a new canvas serves as the untouched original.
    EXPECT_EQ(CompareDraw(PatternCanvas(20, 20), canvas, QImage(), 0, 0), "");

    ASSERT_TRUE(picture.LoadBitmap(110));
    // Must be checked before the draw below, which creates the mask.
    EXPECT_EQ(picture.Mask(), nullptr);
    EXPECT_EQ(picture.Width(), 18);
    EXPECT_EQ(picture.Height(), 20);
    {
        fw::DeviceContext dc(canvas);
        picture.DrawTransparent(dc, 1, 0);
    }
    ASSERT_NE(picture.Mask(), nullptr);
    const QImage& mask = picture.Mask()->Image();
    const QImage& image = picture.Picture().Image();
    EXPECT_TRUE(picture.Mask()->IsMonochrome());
    std::string wrong;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 18; ++x) {
            // Pixels inside the drawing that share the corner colour count as background too.
            const bool background = (image.pixel(x, y) | 0xff000000u) == (image.pixel(0, 0) | 0xff000000u);
            const QRgb expected = background ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            if ((mask.pixel(x, y) | 0xff000000u) != expected && wrong.empty())
                wrong = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(wrong, "") << "mask white exactly where the picture has its corner colour";
}

TEST(MainViewPictures, PicSzChoosesTheSizeAndUnknownCodesGetTheDefault) {
    struct Case {
        const char* name;
        const char* picSz;  // nullptr: key absent
        int code;
        int bitmap;         // the bitmap the view must hand out
    };
    // Codes and bitmap ids are separate numbers: code 101 gives bitmap 101 when small but 110 when
    // large. Codes without a picture fall back to 104 or 114, by size.
    const Case cases[] = {
        {"default setting is large", nullptr, 101, 110},
        {"0 is small", "0", 101, 101},
        {"1 is large", "1", 101, 110},
        {"anything but 0 is large", "yes", 102, 111},
        {"empty is large", "", 103, 112},
        {"small holiday", "0", knot::HolidayPicture, 127},
        {"large holiday", "1", knot::HolidayPicture, 128},
        {"large eye picture keeps its own pair", "1", 137, 136},
        {"unknown code, small", "0", 999, 104},
        {"unknown code, large", "1", 999, 114},
        {"negative code", "1", -1, 114},
        {"a heading code", "0", 3002, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewtest::MainViewWorld world;
        // A null entry leaves the key unwritten, which is a different case from the empty value.
        // The setting is written before the view exists, so the view cannot miss it.
        if (c.picSz) world.Ini("PicSz", c.picSz);
        knot::CMainView view;
        const QImage& got = view.PictureFor(c.code).Picture().Image();
        const QImage expected = LoadBitmapResource(c.bitmap).Image();
        // Compared separately so that a failure shows whether the wrong size or only the wrong
        // drawing was chosen.
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "not bitmap " << c.bitmap;
    }
}

}  // namespace
