// Tests of the distribution's icons: the .ico files our tool writes read back as their XPM drawings.
#include "support/WindowingTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(SetupIcons, IcoFilesShowTheirDrawings) {
    wintest::EnsureQt();
    for (const char* name : {"KNOTRM", "KNOTHLP"}) {
        SCOPED_TRACE(name);
        // Qt's own .ico reader is the referee; the XPM is the drawing.
        const QImage icon(QString(KNOT_DIST_DIR) + name + ".ICO", "ICO");
        const QImage drawing(QString(KNOT_SOURCE_DIR) + "/setup/dist/" + name + ".xpm", "XPM");
        ASSERT_FALSE(icon.isNull());
        ASSERT_FALSE(drawing.isNull());
        ASSERT_EQ(icon.size(), QSize(32, 32));
        const QImage a = icon.convertToFormat(QImage::Format_ARGB32);
        const QImage b = drawing.convertToFormat(QImage::Format_ARGB32);
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                ASSERT_EQ(qAlpha(p), qAlpha(q)) << x << "," << y;
                if (qAlpha(q) == 0) {
                    ++transparent;
                    continue;
                }
                ASSERT_EQ(p & 0xFFFFFF, q & 0xFFFFFF) << x << "," << y;
            }
        EXPECT_GT(transparent, 0);
    }
}

}  // namespace
