// The tip window of the toolbar: a small borderless window with a button's name, in one of three box styles.
#pragma once

#include <QFont>
#include <QWidget>

#include <string>

namespace fw {
class DeviceContext;
}

namespace knot {

// Box styles of a tip.
inline constexpr int TipBoxRectangle = 0;
inline constexpr int TipBoxRounded = 1;
inline constexpr int TipBoxPanel = 2;

// A tip: a top-level tool window of the display that never takes the focus or activates, with
// no border and no caption. Its text is drawn on one line, centred, in its font (the toolbar's
// tip font, not owned; the system font when there is none). Closing it destroys it, and the
// object deletes itself with its window.
class CTipWnd : public QWidget {
    Q_OBJECT
public:
    // className: the name the toolbar registered for its tips (the window's object name).
    // owner: the window the tip belongs to (it goes with it); may be null.
    CTipWnd(const std::string& className, QWidget* owner);
    ~CTipWnd() override;

    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetTipFont(const QFont* font) { font_ = font; }
    int Style() const { return style_; }

    // Sizes the tip for its text and style and shows it with its top-left corner at screen
    // point `at` (moved left to end 6 pixels before the right edge of the screen when it would
    // pass it), without activating it. False when it cannot be shown.
    bool ShowTip(QPoint at, int style);

    // Any style other than 0, 1 and 2 counts as 0.
    static int EffectiveStyle(int style);
    // The size of a tip: the extent of text followed by "1", plus a margin of 2 (8 for the
    // panel style), and a quarter of the height again.
    static QSize TipSize(const std::string& text, const QFont& font, int style);
    // Where a tip of `size` asked for at `at` goes on a screen of `screen`.
    static QPoint KeepOnScreen(QPoint at, QSize size, const QRect& screen);
    // Draws a whole tip over `client` (its client rectangle) on dc, in font.
    static void Paint(fw::DeviceContext& dc, const QRect& client, int style, const std::string& text,
                      const QFont& font);

    // The font the tip draws with.
    QFont DrawingFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyShape();

    std::string text_;
    const QFont* font_ = nullptr;
    int style_ = TipBoxRectangle;
};

}  // namespace knot
