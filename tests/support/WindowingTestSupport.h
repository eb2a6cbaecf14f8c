// Shared pieces of the windowing and framework tests: the Qt application and small helpers.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <string>

namespace wintest {

// The Qt application of the test process, made once and kept.
inline void EnsureQt() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Runs queued events (posted commands, zero timers).
inline void Pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Rect as "x,y wxh".
inline std::string RectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// An image's pixels as rows of letters from a legend: each pixel's colour is looked up as
// 0xRRGGBB in `colours` and written as the letter at the same position of `letters`; others '?'.
inline std::string PixelText(const QImage& image, const std::vector<QRgb>& colours, const std::string& letters) {
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y) & 0x00FFFFFFu;
            char c = '?';
            for (std::size_t i = 0; i < colours.size(); ++i)
                if ((colours[i] & 0x00FFFFFFu) == p) c = letters[i];
            out += c;
        }
        out += '\n';
    }
    return out;
}

}  // namespace wintest
