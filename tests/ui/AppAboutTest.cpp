// Tests of the About box, its system lines, the splash window and the large icon.
#include "AppTestSupport.h"

#include "framework/Bitmap.h"
#include "framework/DeviceContext.h"
#include "platform/windowing/DialogWindow.h"
#include "ui/CLargeIcon.h"
#include "ui/dialogs/CAboutBox.h"
#include "ui/dialogs/CSplashDialog.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using apptest::StartedKnot;

// The About box is tested from its figures upwards: reading them, wording them as lines, then
// showing them in the dialog, once with fixed values and once through the menu. OpenAbout installs
// a hook before the modal call, and the hook reads the controls and presses OK while that call is
// still running. The splash window is inspected live after a start, and the large icon is drawn
// into an image and probed pixel by pixel. Optional figures pass through a text form, so that a
// missing one compares as "none".
std::string Shown(const std::optional<std::uint64_t>& v) { return v ? std::to_string(*v) : "none"; }

TEST(AppAboutFigures, ReadsAvailableMemoryFromMeminfo) {
    struct Case {
        const char* name;
        const char* meminfo;
        const char* bytes;
    } cases[] = {
        {"MemAvailable", "MemTotal:       16318412 kB\nMemFree:         1024 kB\nMemAvailable:    1953 kB\n", "1999872"},
        {"older kernel without MemAvailable", "MemTotal:  2048 kB\nMemFree:   1000 kB\n", "1024000"},
        {"neither line", "MemTotal:  2048 kB\nBuffers:   12 kB\n", "none"},
        {"a similar name is not the field", "MemAvailableX:  5 kB\nMemFree: 7 kB", "7168"},
        {"no number", "MemAvailable:   kB\n", "none"},
        {"a number too large for any machine", "MemAvailable: 99999999999999999999999 kB\n", "none"},
        {"empty text", "", "none"},
    };
    // A kB in meminfo is 1024 bytes, so 1953 kB gives 1999872. MemFree stands in when there is no
    // MemAvailable line: 1000 kB gives 1024000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(knot::MeminfoAvailableBytes(c.meminfo)), c.bytes);
    }
}

TEST(AppAboutFigures, FreePercentOfALimit) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> limit;
        std::uint64_t inUse;
        const char* percent;
    } cases[] = {
        {"a few files of 1024", 1024, 24, "97"},
        {"none in use", 1024, 0, "100"},
        {"all in use", 1024, 1024, "0"},
        {"more in use than the limit", 10, 12, "0"},
        {"rounded down", 3, 1, "66"},
        {"a huge limit", UINT64_MAX, 3, "99"},
        {"limit 0", 0, 0, "none"},
        {"no limit", std::nullopt, 5, "none"},
    };
    // With 24 of 1024 in use, 1000 * 100 / 1024 is 97.6 and reads 97. Use above the limit must
    // give 0, not the wrapped result of an unsigned subtraction, and the huge limit would overflow
    // 64 bits if it were multiplied by 100 first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = knot::FreePercent(c.limit, c.inUse);
        EXPECT_EQ(p ? std::to_string(*p) : "none", c.percent);
    }
}

TEST(AppAboutFigures, DiskSpaceOfADirectory) {
    testsupport::TempDir dir;
    auto free = knot::FreeDiskBytes(dir.path());
    ASSERT_TRUE(free.has_value());
    // The amount differs between machines, so any figure above zero will do; the test does need
    // free space on the disk that holds /tmp.
    EXPECT_GT(*free, 0u);
    EXPECT_FALSE(knot::FreeDiskBytes(dir.path() + "no/such/directory").has_value());
}

TEST(AppAboutFigures, ThisMachineHasAFloatingPointUnit) {
#if defined(__x86_64__) || defined(__aarch64__)
    EXPECT_TRUE(knot::HasMathsCoprocessor());
#else
    GTEST_SKIP() << "no fixed answer for this processor";
#endif
}

TEST(AppAboutLines, AreWordedAsTheStringTableSays) {
    struct Case {
        const char* name;
        // Given in the order memory bytes, free percent, coprocessor present, disk bytes.
        knot::SystemFigures figures;
        const char* lines;  // memory | resources | coprocessor | disk
    } cases[] = {
        {"two million bytes", {2000000, 97, true, 10240}, "1953 KB Free | 97% Free | Present | 10 KB Free"},
        {"nothing known", {std::nullopt, std::nullopt, false, std::nullopt},
         "Unavailable | Unavailable | Not present | Unavailable"},
        {"less than a kilobyte", {1023, 0, true, 0}, "0 KB Free | 0% Free | Present | 0 KB Free"},
        // Beyond what 32 bits hold: 6 GiB of memory, 8 TiB of disk.
        {"large figures", {6ull << 30, 100, true, 8ull << 40},
         "6291456 KB Free | 100% Free | Present | 8589934592 KB Free"},
    };
    // Bytes are divided by 1024 and rounded down: 2000000 gives 1953 and 1023 gives 0. A zero is
    // still a known figure; "Unavailable" is for a missing one. The 8 TiB disk is 2 to the power
    // 33 in KB, so even the divided number needs more than 32 bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot::AboutLines l = knot::FormatAboutLines(c.figures);
        EXPECT_EQ(l.memory + " | " + l.resources + " | " + l.coprocessor + " | " + l.disk, c.lines);
    }
}

// The texts of the About box's controls, read while it is open, then closed with OK.
struct AboutSeen {
    // The texts of controls 101, 102, 106 and 107 in that order; empty if dialog 100 did not open.
    std::string lines;
    // Width and height in pixels as "72x72"; empty if the dialog has no control 1008.
    std::string iconSize;
    int result = 0;
};

AboutSeen OpenAbout(const std::function<void()>& open) {
    AboutSeen seen;
    // Declared after seen, which it holds by reference, so the hook goes first when the function
    // ends.
    platform::ScopedModalDialogHook hook([&seen](platform::DialogWindow& dialog) {
        platform::ControlPanel& p = dialog.panel();
        // Another dialog that opens on the way is neither read nor answered here.
        if (p.templateId() != 100) return;
        seen.lines = p.text(101) + " | " + p.text(102) + " | " + p.text(106) + " | " + p.text(107);
        if (QWidget* icon = p.control(1008))
            seen.iconSize = std::to_string(icon->width()) + "x" + std::to_string(icon->height());
        // Control 1 is OK and closes the dialog, so the texts have to be read before this click.
        p.click(1);
    });
    open();
    return seen;
}

TEST(AppAboutBox, ShowsTheLinesOfTheFiguresItIsGiven) {
    apptest::EnsureQtApplication();
    knot::CAboutBox about;
    // Set before DoModal so that the expected words do not depend on the machine; the empty disk
    // figure covers the "Unavailable" wording inside the dialog.
    about.SetFiguresForTesting({2000000, 50, false, std::nullopt});
    int result = 0;
    AboutSeen seen = OpenAbout([&] { result = about.DoModal(); });
    EXPECT_EQ(result, platform::IdOk);
    EXPECT_EQ(seen.lines, "1953 KB Free | 50% Free | Not present | Unavailable");
    EXPECT_EQ(seen.iconSize, "72x72");
}

TEST(AppAboutBox, OpensFromTheHelpMenuWithThisSystemsFigures) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    // Dialogs shown during the start must not count in the list compared below.
    platform::ClearModalDialogLog();
    // A failed assertion in the lambda leaves only the lambda; the check of the shown dialogs then
    // stops the test.
    AboutSeen seen = OpenAbout([&] { ASSERT_TRUE(knot.frame()->ChooseMenuItem(57664)); });
    ASSERT_EQ(platform::ModalDialogsShown(), std::vector<int>{100});
    // Whatever this machine has, each line is worded by the string table.
    knot::AboutLines now = knot::FormatAboutLines(knot::ReadSystemFigures());
    // Free memory and disk space can change between the dialog and the second reading, so only the
    // wording is compared. Each digit becomes 9 and a run of them shrinks to one: "1953 KB Free"
    // turns into "9 KB Free".
    auto shape = [](std::string line) {
        for (char& ch : line)
            if (ch >= '0' && ch <= '9') ch = '9';
        std::string squeezed;
        for (char ch : line)
            if (ch != '9' || squeezed.empty() || squeezed.back() != '9') squeezed += ch;
        return squeezed;
    };
    EXPECT_EQ(shape(seen.lines), shape(now.memory + " | " + now.resources + " | " + now.coprocessor + " | " + now.disk));
    // The comparison above would also pass if both readings said "Unavailable"; this one requires
    // real figures.
    EXPECT_EQ(shape(seen.lines), "9 KB Free | 9% Free | Present | 9 KB Free");
}

TEST(AppSplashWindow, IsCaptionlessWithTheLargeIcon) {
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    knot::CSplashDialog& splash = knot.app().Splash();
    ASSERT_TRUE(splash.HasWindow());
    EXPECT_TRUE(splash.Window()->isVisible());
    QWidget* icon = splash.Panel()->control(1008);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(72, 72));
    EXPECT_TRUE(splash.Window()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The colours of the large icon drawn over a 72 x 72 grey control, as letters: k black, d dark
// grey (the stock dark grey brush), g grey, w white, - background grey, other for anything else.
char Letter(QRgb pixel) {
    // A QColor made from a QRgb ignores its alpha, and the match is exact, so a blended shade
    // gives 'o'.
    const QColor c(pixel);
    if (c == QColor(0, 0, 0)) return 'k';
    if (c == QColor(64, 64, 64)) return 'd';
    if (c == QColor(128, 128, 128)) return 'g';
    if (c == QColor(255, 255, 255)) return 'w';
    if (c == QColor(192, 192, 192)) return '-';
    return 'o';
}

TEST(AppLargeIcon, DrawsTheIconTwiceAsLargeInAFrameWithAShadow) {
    apptest::EnsureQtApplication();
    QImage canvas(72, 72, QImage::Format_RGB32);
    canvas.fill(QColor(192, 192, 192));
    {
        // The inner block ends the device context before the canvas is read, so the drawing is
        // finished by then.
        fw::DeviceContext dc(canvas);
        knot::CLargeIcon::DrawLargeIcon(dc, QRect(0, 0, 72, 72));
    }
    struct Probe {
        const char* where;
        int x, y;
        char letter;
    } probes[] = {
        {"frame, top left", 0, 0, 'k'},
        {"frame, right edge", 67, 30, 'k'},
        {"frame, bottom edge", 30, 67, 'k'},
        {"inside the frame, before the icon", 1, 30, 'w'},
        {"shadow right", 70, 30, 'd'},
        {"shadow corner", 71, 71, 'd'},
        {"shadow bottom", 30, 70, 'd'},
        {"no shadow above its start", 70, 2, '-'},
        {"no shadow left of its start", 2, 70, '-'},
        {"icon's transparent corner shows the background", 2, 2, '-'},
        {"icon's own black border, pixel (2, 2) doubled", 6, 6, 'k'},
        {"icon pixel (2, 2), second copy", 7, 7, 'k'},
        {"icon's grey shadow at (30, 20)", 62, 42, 'g'},
    };
    // Icon pixel (x, y) covers two columns from 2 + 2x and two rows from 2 + 2y: (2, 2) starts at
    // (6, 6) and (30, 20) at (62, 42). The 64 doubled pixels and 2 on each side make the frame 68
    // wide, which leaves 4 of the 72 for the shadow.
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(Letter(canvas.pixel(p.x, p.y)), p.letter);
    }
    // The note's pale yellow at icon pixel (5, 5) lands on (12..13, 12..13).
    EXPECT_EQ(QColor(canvas.pixel(12, 12)), QColor(0xFF, 0xFF, 0xA0));
    EXPECT_EQ(QColor(canvas.pixel(13, 13)), QColor(0xFF, 0xFF, 0xA0));
    EXPECT_EQ(knot::CLargeIcon::ContentSize(), QSize(72, 72));
}

}  // namespace
