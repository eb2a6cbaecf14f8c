// The main frame's toolbar with tips: a tip window and a status-bar prompt for the button under the resting mouse.
#pragma once

#include "framework/ToolBar.h"
#include "ui/CTipWnd.h"

#include <QFont>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
struct CursorExtent;
}

namespace knot {

// The toolbar of the main frame. When the mouse rests on a button for `Wait` milliseconds a tip
// window with the button's name comes up below the cursor (tips), and while the mouse is over a
// button the status bar shows its prompt (fly-by). Both are driven by polling from the
// application's idle processing (OnIdleUpdate runs CheckTip), without a timer. The settings of
// section [ToolTips] are read when the bar is made and written back when it goes.
class CToolTipBar : public fw::ToolBar {
    Q_OBJECT
public:
    explicit CToolTipBar(fw::FrameWindow* frame);
    ~CToolTipBar() override;

    void SetBoxStyle(int style) { boxStyle_ = style; }
    int BoxStyle() const { return boxStyle_; }

    // One step of the tips, at each idle pass; true asks to be called again.
    bool CheckTip();
    // Takes down the tip and the prompt (when shown) and stops a running wait; with forget, the
    // next button waits the full time again.
    void HideTip(bool forget);
    // Where the tip of the item at itemRect (screen coordinates) goes: below the visible part
    // of the cursor, or above the item when the cursor reaches the bottom of the screen.
    QPoint TipPlacement(const QRect& itemRect) const;
    // The same computation from its parts.
    static QPoint PlaceTip(QPoint cursor, const platform::CursorExtent& cursorExtent, const QRect& itemRect,
                           const QRect& screen, int tipFontHeight, int boxStyle, bool systemFontFace);

    bool OnIdleUpdate() override { return CheckTip(); }

    // The state, for tests and diagnostics.
    bool FlyByOn() const { return flyBy_; }
    bool TipsOn() const { return tips_; }
    std::uint16_t Wait() const { return wait_; }
    bool SystemFontFace() const { return systemFont_; }
    bool Shown() const { return shown_; }
    std::uint32_t WaitStart() const { return waitStart_; }
    int CurrentId() const { return currentId_; }
    bool ButtonHeld() const { return buttonHeld_; }
    // The tip window on screen, or null.
    CTipWnd* TipWindow() const { return tipWindow_.data(); }
    const std::optional<QFont>& TipFont() const { return tipFont_; }
    const std::string& TipClass() const { return tipClass_; }

protected:
    void OnLeftButtonDown(QMouseEvent* event) override;
    void OnLeftButtonUp(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadTipSettings();
    void SaveTipSettings() const;
    void CreateTipFont();
    void postCloseTip();

    bool flyBy_ = true;
    bool tips_ = true;
    std::uint16_t wait_ = 500;
    int boxStyle_ = TipBoxRectangle;
    bool display_ = true;
    bool systemFont_ = false;
    bool shown_ = false;
    std::uint32_t waitStart_ = 0;
    int currentId_ = 0;
    QPointer<CTipWnd> tipWindow_;
    bool buttonHeld_ = false;
    std::string tipClass_;
    std::optional<QFont> tipFont_;
};

}  // namespace knot
