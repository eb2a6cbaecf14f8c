// What the window manager is told about a window beyond Qt's own hints: a fixed size offers neither resizing nor maximizing.
#pragma once

class QWidget;

namespace platform {

// For a top-level window whose size is fixed (its minimum size equals its maximum): tells the
// window manager that it can be neither resized nor maximized, so that no maximize button or
// sizing border is offered. Qt's own hints still name resizing for such windows. Call it when
// the window is about to be shown; it does nothing for other windows or window systems.
void OfferFixedSizeOnly(QWidget* window);

}  // namespace platform
