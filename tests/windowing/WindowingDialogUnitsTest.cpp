// Tests of dialog units and template fonts: where a template's controls land in pixels.
#include "platform/windowing/ControlPanel.h"
#include "platform/windowing/DialogUnits.h"
#include "support/WindowingTestSupport.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

using platform::MulDivRound;

// The function computes a * b / c rounded to the nearest integer. Every pixel position of a
// template depends on this rounding.
TEST(WindowingDialogUnits, MulDivRoundsHalvesAwayFromZero) {
    struct Case { const char* name; int a, b, c, expected; };
    // For -1 * 6 / 4, adding a half and rounding down would give -1; the rule here gives -2. A
    // negative divisor follows the same rule, as 3 * 1 / -2 also gives -2. A zero divisor returns
    // -1, which a caller can't tell from a true result of -1. In the last row the product
    // 6000000000 doesn't fit in 32 bits although the result does, so the multiplication has to be
    // done in a wider type.
    const Case cases[] = {
        {"exact", 8, 6, 4, 12},
        {"half up", 1, 6, 4, 2},          // 1.5
        {"below half", 1, 13, 8, 2},      // 1.625
        {"quarter", 42, 13, 8, 68},       // 68.25
        {"half of odd", 327, 6, 4, 491},  // 490.5
        {"negative half", -1, 6, 4, -2},  // -1.5
        {"negative divisor", 3, 1, -2, -2},
        {"zero divisor", 5, 5, 0, -1},
        {"large product", 2000000000, 3, 4, 1500000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected);
    }
}

// Needs the DejaVu and Liberation families on the machine that runs it.
TEST(WindowingDialogUnits, TemplateFontsMapOntoInstalledFamilies) {
    wintest::EnsureQt();
    struct Case { const char* face; const char* family; };
    // The second row differs from the first in case alone, so face names must be matched without
    // regard to it.
    const Case cases[] = {
        {"MS Sans Serif", "DejaVu Sans Condensed"},
        {"ms sans serif", "DejaVu Sans Condensed"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Wingdings", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(platform::MappedFontFamily(c.face), c.family);
        QFont font = platform::TemplateFont(c.face, 8);
        // QFontInfo reports the font Qt really found. The mapped name alone would also match when
        // the family is missing and Qt quietly uses another.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << "the family must really be installed";
        // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
        EXPECT_EQ(font.pixelSize(), 11);
    }
}

// The rectangles expected further down are worked out from these units, so when this test fails
// the layout test can be expected to fail with it.
TEST(WindowingDialogUnits, SansSerifEightHasTheOldBaseUnits) {
    wintest::EnsureQt();
    platform::BaseUnits u = platform::MeasureBaseUnits(platform::TemplateFont("MS Sans Serif", 8));
    EXPECT_EQ(std::to_string(u.cx) + "x" + std::to_string(u.cy), "6x13");
}

// A form like the main view's: the controls must land where dialog units say.
const res::RegisterDialog kUnitsForm({39001, "", 0, 0, 330, 166, "MS Sans Serif", 8, res::DialogChild,
                                      {
                                          {1001, res::ControlKind::StaticCenter, "Today is:", 0, 6, 330, 10},
                                          {1002, res::ControlKind::StaticCenter, "", 0, 20, 330, 11},
                                          {1000, res::ControlKind::ListBox, "", 1, 42, 327, 121,
                                           res::StyleOwnerDrawFixed | res::StyleNoStrings | res::StyleNotify |
                                               res::StyleVScroll | res::StyleBorder},
                                          {1, res::ControlKind::DefPushButton, "OK", 191, 8, 53, 15},
                                      }});

// Uses a bare panel that is never shown, so the controls must have their places as soon as it is
// constructed.
TEST(WindowingDialogUnits, ControlsLandAtTheComputedPixelRectangles) {
    wintest::EnsureQt();
    platform::ControlPanel panel(*res::FindDialog(39001));
    struct Case { int id; const char* expected; };
    // Horizontal values are multiplied by 6/4 and vertical ones by 13/8, and x, y, width and
    // height are rounded one by one. For the list, x 1.5 becomes 2 and width 490.5 becomes 491, so
    // its right edge lies at 493, although the edge itself, 328 * 6 / 4, would be 492. Rounding
    // the edges instead would change these numbers.
    const Case cases[] = {
        {1001, "0,10 495x16"},    // y 6*13/8=9.75, h 10*13/8=16.25
        {1002, "0,33 495x18"},    // y 32.5 -> 33, h 17.875 -> 18
        {1000, "2,68 491x197"},   // 1.5, 68.25, 490.5, 196.625
        {1, "287,13 80x24"},      // 286.5, 13, 79.5, 24.375
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(wintest::RectText(panel.control(c.id)->geometry()), c.expected);
    }
    // The whole template follows the same rule: 330 * 6 / 4 = 495, and 166 * 13 / 8 = 269.75,
    // rounded to 270.
    EXPECT_EQ(wintest::RectText(QRect(QPoint(0, 0), panel.templateSize())), "0,0 495x270");
}

}  // namespace
