// Dialog templates 100 (the About box) and 115 (the splash window).
#include "platform/windowing/Resources.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Registers two dialog templates through static objects whose constructors run during static
// initialisation and store the data under its id. Nothing refers to the objects by name, so the
// templates exist only if this file is linked into the program. The initialisers are positional
// and must follow the field order of DialogTemplate and ControlTemplate. In the About box each
// caption with id -1 at x 55 or 8 is fixed text, while 101, 102, 106 and 107 start empty on the
// same rows as their labels, at x 81. Both templates use control id 1008, so it identifies a
// control only within its own dialog.
const res::RegisterDialog aboutBox{res::DialogTemplate{
    100, "About Knot! Keepmind!", 75, 60, 255, 116, "Arial", 10,
    res::DialogPopup | res::DialogCaption | res::DialogModalFrame,
    {
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 191, 8, 53, 15, res::StyleTabStop | res::StyleGroup},
        ControlTemplate{1008, ControlKind::OwnerDrawButton, "", 6, 8, 38, 40, res::StyleDisabled},
        ControlTemplate{-1, ControlKind::StaticLeft, "Knot! Keepmind for Windows", 55, 8, 119, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Version 4.0", 55, 18, 116, 8},
        ControlTemplate{-1, ControlKind::BlackRect, "", 9, 63, 235, 1},
        ControlTemplate{-1, ControlKind::StaticLeft, "Available Memory:", 8, 73, 63, 8},
        ControlTemplate{101, ControlKind::StaticLeft, "", 81, 73, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "System Resources:", 8, 82, 63, 8},
        ControlTemplate{102, ControlKind::StaticLeft, "", 81, 82, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Math Co-processor:", 8, 91, 66, 8},
        ControlTemplate{106, ControlKind::StaticLeft, "", 81, 91, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Disk Space:", 8, 100, 70, 8},
        ControlTemplate{107, ControlKind::StaticLeft, "", 81, 100, 128, 8},
    },
}};

// The splash window has no caption; its texts are one line of the template's font each.
const res::RegisterDialog splashWindow{res::DialogTemplate{
    115, "", 75, 60, 217, 63, "Times New Roman", 12,
    res::DialogPopup | res::DialogModalFrame,
    {
        ControlTemplate{1008, ControlKind::OwnerDrawButton, "", 6, 8, 38, 40, res::StyleDisabled},
        ControlTemplate{-1, ControlKind::StaticLeft, "Knot! Keepmind for Windows", 59, 10, 150, 9},
        ControlTemplate{-1, ControlKind::StaticLeft, "Version 4.0", 59, 19, 150, 9},
    },
}};

}  // namespace
