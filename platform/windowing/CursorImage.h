// The mouse cursor as the display shows it now: how far its image reaches below the pointer.
#pragma once

#include <QImage>

#include <optional>

namespace platform {

// The current cursor's image measured from its hot spot (the point the pointer position names).
struct CursorExtent {
    int visibleBelow = 0;  // rows from the hot spot down to the lowest row that is not fully transparent
    int height = 0;        // the whole image's height
    bool fromImage = false;  // measured on the cursor image (else the nominal cursor size)
};

// The visible rows of a cursor image (ARGB, alpha 0 = transparent) below a hot spot at row
// hotY: the lowest row with any pixel not fully transparent, plus one, less hotY (never below
// 0). 0 for an image without visible pixels.
int VisibleRowsBelow(const QImage& cursorImage, int hotY);

// On an X display with the XFixes extension, the cursor image the server shows now. Elsewhere,
// or when the image cannot be read, the nominal cursor size (XCURSOR_SIZE, else 32 pixels) for
// both figures.
CursorExtent CurrentCursorExtent();

}  // namespace platform
