// The frame's toolbar: a strip of image buttons cut from one bitmap, with separators.
#pragma once

#include "framework/Bitmap.h"

#include <QWidget>

#include <string>
#include <vector>

namespace fw {

class FrameWindow;

// Buttons are 23 x 22 pixels around 16 x 15 images; a separator is a gap of 8 pixels. The
// bar sits at the top of the frame, 6 pixels higher than its buttons. Pressing a button shows
// its prompt in the frame's prompt line; releasing it over the same button sends its command
// to the frame (which routes it). Disabled buttons show their image greyed and do nothing.
//
// Derived bars (tool tips, fly-by prompts) override the mouse handlers (calling the base) and
// OnIdleUpdate, which the frame calls from the application's idle processing.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(FrameWindow* frame);
    ~ToolBar() override;

    // The images: one strip of images of imageSize laid side by side (16 x 15 by default).
    bool LoadBitmap(const Bitmap& strip);
    bool LoadBitmapFile(std::string_view xpmPath);
    bool LoadBitmapData(const char* const* xpm);
    void SetSizes(QSize buttonSize, QSize imageSize);
    // The items, left to right: a command id per button (taking the next image), 0 for a separator.
    bool SetButtons(const std::vector<int>& items);

    int ItemCount() const { return static_cast<int>(items_.size()); }
    // The command id of an item, 0 for a separator or an index out of range.
    int CommandOf(int index) const;
    int CommandToIndex(int command) const;  // -1 when no button carries it
    // The rectangle of an item in the bar's client coordinates.
    QRect ItemRect(int index) const;
    // The button under a point of the client area, or -1 (a gap, a separator, outside).
    int HitTest(QPoint point) const;
    void SetButtonEnabled(int command, bool enabled);
    bool IsButtonEnabled(int command) const;
    // The button held down, or -1.
    int PressedIndex() const { return pressed_; }

    // What a user does: presses and releases the button of command (for tests); false when it
    // is not on the bar or disabled.
    bool ClickButton(int command);

    // Idle processing; true asks to be called again soon. Base does nothing and answers false.
    virtual bool OnIdleUpdate();

    // The name of a button, at most 31 characters: the text of the frame's menu item with that
    // command, cut at its first "..." and its first tab, without '&'; else, from the string of
    // the command (read up to 63 characters), the words between its first "(" and the next ")"
    // or, without a "(", its first word; else "Not Defined". The base bar shows it as the
    // button's tool tip when the mouse rests on the button.
    std::string TipText(int command) const;
    // Whether the base bar shows its tool tips (derived bars with tip windows of their own
    // turn them off).
    void SetStandardTips(bool on) { standardTips_ = on; }

    FrameWindow* Frame() const { return frame_; }
    QSize sizeHint() const override;

protected:
    virtual void OnLeftButtonDown(QMouseEvent* event);
    virtual void OnLeftButtonUp(QMouseEvent* event);
    virtual void OnMouseMove(QMouseEvent* event);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Item {
        int command = 0;
        int image = -1;
        bool enabled = true;
    };
    FrameWindow* frame_;
    Bitmap strip_;
    QSize buttonSize_{23, 22};
    QSize imageSize_{16, 15};
    std::vector<Item> items_;
    int pressed_ = -1;
    bool standardTips_ = true;
};

}  // namespace fw
