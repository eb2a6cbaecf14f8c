// The program icon drawn at twice its size in an owner-drawn control, with a frame and a shadow.
#pragma once

#include "framework/DeviceContext.h"

#include <QSize>

namespace fw {
class Dialog;
}

namespace knot {

// The size of the system's icons, which the program icon (icon 2) has too.
inline constexpr int SystemIconSize = 32;

// Shows icon 2 stretched to twice the icon size inside a black frame with a dark grey shadow
// 4 pixels wide on the right and bottom. It lives on an owner-drawn button of a dialog and
// draws itself when the dialog asks (OnDrawItem); it never erases its background first.
class CLargeIcon {
public:
    // Binds to control id of the dialog (done in the dialog's initialisation).
    void Attach(fw::Dialog& dialog, int controlId);
    int ControlId() const { return controlId_; }
    // Sets the control's size to two icons plus 8 pixels each way; position unchanged.
    void SizeToContent();
    static QSize ContentSize();
    // Draws into the item's context over the item's rectangle (the control's client area).
    void Draw(fw::DrawItemInfo& item) const;
    // The same drawing on any context with pixels, for a control covering `control` (w x h):
    // the frame from the top-left corner to (w - 4, h - 4) with the context's brush inside, the
    // shadow filling the 4 pixels right and below it (from 4 pixels in), and inside the frame,
    // from (2, 2) and (w - 8) x (h - 8) large, the icon stretched over what the control showed.
    // Nothing is drawn when icon 2 is missing.
    static void DrawLargeIcon(fw::DeviceContext& dc, const QRect& control);

private:
    fw::Dialog* dialog_ = nullptr;
    int controlId_ = 0;
};

}  // namespace knot
