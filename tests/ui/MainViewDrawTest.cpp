// Tests of the drawn main list: line heights, heading colours, pictures and texts, selection.
#include "MainViewTestSupport.h"

#include "core/Wording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;
using viewtest::Rgb;

bool IsBlue(QRgb c) { return qBlue(c) >= 200 && qRed(c) <= 100 && qGreen(c) <= 100; }
bool IsRed(QRgb c) { return qRed(c) >= 200 && qGreen(c) <= 100 && qBlue(c) <= 100; }
bool IsDark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 300; }
QRgb Inverse(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

// The box around the pixels of a line that pass a test; empty when none does.
QRect PixelsWhere(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && test(image.pixel(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Today is Monday 8 May 1995: one event today, two coming. The list reads
//   0 TODAY, 1 John's 40th Birthday (selected), 2 blank, 3 Coming..., 4 car wash, 5 wedding.
std::vector<knot::EventRecord> OneTodayTwoComing() {
    return {MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
            MakeEvent("", "Car wash", knot::Annual, 10, 5),
            MakeEvent("Mom and Dad", "Wedding Anniversary", knot::Annual, 12, 5, 1970)};
}

TEST(MainViewDraw, LinesAreAsHighAsTheFontOrTheLargePicture) {
    struct Case {
        const char* name;
        const char* picSz;
        bool large;
    };
    const Case cases[] = {{"small pictures", "0", false}, {"large pictures", "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        world.Ini("PicSz", c.picSz);
        world.AddEvents(OneTodayTwoComing());
        knot::CMainView& view = world.Start();
        ASSERT_TRUE(world.started());
        const int font = view.SystemFontHeight();
        EXPECT_GT(font, 12) << "the system font is taller than a small picture";
        EXPECT_LT(font, 20) << "and shorter than a large one";
        const int expected = c.large ? 20 : font;
        EXPECT_EQ(world.panel().itemHeight(knot::EventListControl), expected);
        EXPECT_EQ(world.LineRect(4).height(), expected);
    }
}

TEST(MainViewDraw, HeadingsAreCentredInTheirColours) {
    struct Case {
        const char* name;
        std::vector<knot::EventRecord> events;
        int line;
        bool blue;      // else red
        int eventLine;  // an event line that is not selected, -1 for none
    };
    const Case cases[] = {
        {"today heading", OneTodayTwoComing(), 0, true, 4},
        {"coming heading", OneTodayTwoComing(), 3, true, 5},
        {"nothing today", {MakeEvent("", "Car wash", knot::Annual, 10, 5)}, 0, false, -1},
        {"nothing coming", {MakeEvent("John", "Birthday", knot::Annual, 8, 5)}, 3, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        world.AddEvents(c.events);
        world.Start();
        const QImage image = world.ListImage();
        const QRect line = world.LineRect(c.line);
        const QRect coloured = PixelsWhere(image, line, c.blue ? IsBlue : IsRed);
        const QRect other = PixelsWhere(image, line, c.blue ? IsRed : IsBlue);
        ASSERT_FALSE(coloured.isEmpty()) << "no text in the heading's colour";
        EXPECT_TRUE(other.isEmpty()) << "text in the other colour";
        const int leftMargin = coloured.left() - line.left();
        const int rightMargin = line.right() - coloured.right();
        EXPECT_NEAR(leftMargin, rightMargin, 3) << "centred horizontally";
        EXPECT_GT(leftMargin, line.width() / 10);
        const int topMargin = coloured.top() - line.top();
        const int bottomMargin = line.bottom() - coloured.bottom();
        EXPECT_NEAR(topMargin, bottomMargin, 4) << "centred vertically";
        // The event texts after the headings are written in black again.
        if (c.eventLine < 0) continue;
        QRect text = world.LineRect(c.eventLine);
        text.setLeft(text.left() + world.view().PictureFor(knot::DefaultPicture).Width() + 2);
        EXPECT_TRUE(PixelsWhere(image, text, IsBlue).isEmpty());
        EXPECT_TRUE(PixelsWhere(image, text, IsRed).isEmpty());
        EXPECT_FALSE(PixelsWhere(image, text, IsDark).isEmpty());
    }
}

// The grabbed pixels of a picture drawn at the top-left of a line, against the picture over a
// white line; with `inverted` every pixel inverted (the border row and column, where the focus
// rectangle may be, left out). Returns the first differences as text.
std::string ComparePicture(const QImage& image, const QRect& line, const QImage& picture, bool inverted) {
    const QRgb corner = picture.pixel(0, 0) | 0xff000000u;
    std::string out;
    int differences = 0;
    const int from = inverted ? 1 : 0;
    for (int y = from; y < picture.height(); ++y)
        for (int x = from; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y) | 0xff000000u;
            QRgb expected = p == corner ? qRgb(255, 255, 255) : p;
            if (inverted) expected = Inverse(expected);
            const QRgb got = image.pixel(line.left() + x, line.top() + y) | 0xff000000u;
            if (got != (expected | 0xff000000u) && ++differences <= 3)
                out += "picture pixel " + std::to_string(x) + "," + std::to_string(y) + " expected " +
                       Rgb(expected) + " got " + Rgb(got) + "; ";
        }
    return out;
}

TEST(MainViewDraw, EventLinesShowTheirPictureAtTheLeftAndTheTextAfterIt) {
    struct Case {
        const char* name;
        const char* picSz;
        int line;
        int bitmap;
    };
    const Case cases[] = {
        {"car wash, large", "1", 4, 113},
        {"wedding, large", "1", 5, 111},
        {"car wash, small", "0", 4, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        world.Ini("PicSz", c.picSz);
        world.AddEvents(OneTodayTwoComing());
        world.Start();
        const QImage image = world.ListImage();
        const QRect line = world.LineRect(c.line);
        const QImage picture = viewtest::LoadBitmapResource(c.bitmap).Image();
        ASSERT_GE(line.height(), picture.height());
        EXPECT_EQ(ComparePicture(image, line, picture, false), "");
        // Two blank columns after the picture, then the text in black.
        const int textLeft = line.left() + picture.width() + 2;
        const QRect gap(line.left() + picture.width(), line.top(), 2, line.height());
        EXPECT_TRUE(PixelsWhere(image, gap, IsDark).isEmpty()) << "ink between picture and text";
        const QRect text = PixelsWhere(image, QRect(textLeft, line.top(), line.width(), line.height()), IsDark);
        ASSERT_FALSE(text.isEmpty()) << "no text after the picture";
        EXPECT_LE(text.left() - textLeft, 2);
        // The line below the picture's height and left of the text stays white.
        const QRgb belowPicture = image.pixel(line.left(), line.bottom());
        if (line.height() > picture.height()) {
            EXPECT_EQ(Rgb(belowPicture), Rgb(qRgb(255, 255, 255)));
        }
    }
}

TEST(MainViewDraw, HolidayLinesGetTheHolidayPictureAndUnreadableRowsTheDefault) {
    MainViewWorld world;
    // The holiday table: made as an events list, then KNOTAN is made the current list again.
    ASSERT_TRUE(knot::CreateEventsTable("HOLIDAY"));
    knot::EventRecord holiday = MakeEvent("", "Washington's Birthday", knot::Annual, 11, 5);
    ASSERT_EQ(knot::WriteEvent(knot::AppendEvent().number, holiday, nullptr), 1);
    world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                     MakeEvent("", "Car wash", knot::Annual, 10, 5)});
    world.Start();
    // 0 TODAY, 1 John (selected), 2 blank, 3 Coming..., 4 car wash, 5 Washington's Birthday.
    ASSERT_EQ(world.view().Lines()[5].fromHoliday, 1);
    EXPECT_EQ(ComparePicture(world.ListImage(), world.LineRect(5),
                             viewtest::LoadBitmapResource(128).Image(), false), "")
        << "the holiday picture, though the text names a birthday";

    // The events table goes away under the list: its lines draw as cleared events, with the
    // default picture and a date text.
    std::remove((world.programDir() + "KNOTAN.DBF").c_str());
    world.view().Panel()->redrawItems(knot::EventListControl);
    const QImage image = world.ListImage();
    const QRect line = world.LineRect(4);
    EXPECT_EQ(ComparePicture(image, line, viewtest::LoadBitmapResource(114).Image(), false), "");
    const QRect text = PixelsWhere(image, QRect(line.left() + 20, line.top(), line.width(), line.height()), IsDark);
    ASSERT_FALSE(text.isEmpty()) << "the date text of a cleared event";
    EXPECT_LT(text.width(), 60) << "no description after the date";
}

TEST(MainViewDraw, TheSelectedLineIsDrawnInverted) {
    MainViewWorld world;
    world.AddEvents(OneTodayTwoComing());
    world.Start();
    ASSERT_EQ(world.panel().currentIndex(knot::EventListControl), 1) << "today's first event selected";
    const QImage image = world.ListImage();
    const QRect line = world.LineRect(1);
    const QImage cake = viewtest::LoadBitmapResource(110).Image();
    EXPECT_EQ(ComparePicture(image, line, cake, true), "");
    // The line's background, away from the focus rectangle, is white inverted.
    const QRgb background = image.pixel(line.right() - 3, line.top() + line.height() / 2);
    EXPECT_EQ(Rgb(background), Rgb(qRgb(0, 0, 0)));

    // Another selection: line 1 back to normal, line 4 inverted.
    world.panel().chooseItem(knot::EventListControl, 4);
    apptest::ProcessEvents();
    const QImage after = world.ListImage();
    EXPECT_EQ(ComparePicture(after, world.LineRect(1), cake, false), "");
    EXPECT_EQ(ComparePicture(after, world.LineRect(4), viewtest::LoadBitmapResource(113).Image(), true), "");
}

// A main view that counts the pictures it hands out: one per event line drawn.
class CountingView : public knot::CMainView {
public:
    explicit CountingView(int* count) : count_(count) {}
    knot::TransparentBitmap& PictureFor(int code) override {
        ++*count_;
        return knot::CMainView::PictureFor(code);
    }

private:
    int* count_;
};

TEST(MainViewDraw, AThousandLineListDrawsOnlyItsVisibleLines) {
    MainViewWorld world;
    std::vector<knot::EventRecord> events;
    for (int i = 0; i < knot::MaxEventLines; ++i)
        events.push_back(MakeEvent("Guest " + std::to_string(i + 1), "Party", knot::Annual, 10, 5));
    world.AddEvents(events);
    world.AddQuotes({"Many hands make light work."});
    int drawn = 0;
    world.Start([&drawn] { return std::make_unique<CountingView>(&drawn); });
    knot::CMainView& view = world.view();
    ASSERT_EQ(view.LineCount(), knot::ComingListSize);
    EXPECT_EQ(world.Messages(), "") << "997 events fit without the message";

    const int lineHeight = world.panel().itemHeight(knot::EventListControl);
    const int visible = world.ListImage().height() / lineHeight + 2;
    struct Case {
        const char* name;
        int line;
    };
    const Case cases[] = {{"top of the list", 3}, {"middle", 500}, {"last line", 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.panel().chooseItem(knot::EventListControl, c.line);
        apptest::ProcessEvents();
        drawn = 0;
        const QImage image = world.ListImage();
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, visible) << "lines drawn for one screen of the list";
        const QRect line = world.LineRect(c.line);
        ASSERT_TRUE(image.rect().contains(line.center())) << "the chosen line is in view";
        // Drawn as the selected line: its background inverted.
        EXPECT_EQ(Rgb(image.pixel(line.right() - 3, line.center().y())), Rgb(qRgb(0, 0, 0)));
    }
}

}  // namespace
