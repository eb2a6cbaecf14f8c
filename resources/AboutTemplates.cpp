// Dialog templates 100 (the About box) and 115 (the splash window).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Registers two dialog layouts as a side effect of constructing constants before main, so
// res::FindDialog can return them by id; a lookup made during another file's static initialisation
// may come too early. Positions are in dialog units of each template's own font, so changing a
// font or point size rescales that whole dialog. Captions use id -1, while the four value fields
// start empty and have their own ids so code can address them. Those rows step by 9 units (73, 82,
// 91, 100), and the last ends at 108, inside the height of 116. The program name and version text
// appear in both templates and must be changed together.
const res::RegisterDialog aboutBox{res::DialogTemplate{
    knot::AboutTemplate, "About Knot! Keepmind!", 75, 60, 255, 116, "Arial", 10,
    res::DialogPopup | res::DialogCaption | res::DialogModalFrame,
    {
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 191, 8, 53, 15, res::StyleTabStop | res::StyleGroup},
        ControlTemplate{knot::LargeIconControl, ControlKind::OwnerDrawButton, "", 6, 8, 38, 40, res::StyleDisabled},
        ControlTemplate{-1, ControlKind::StaticLeft, "Knot! Keepmind for Windows", 55, 8, 119, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Version 4.0", 55, 18, 116, 8},
        ControlTemplate{-1, ControlKind::BlackRect, "", 9, 63, 235, 1},
        ControlTemplate{-1, ControlKind::StaticLeft, "Available Memory:", 8, 73, 63, 8},
        ControlTemplate{knot::aboutctl::Memory, ControlKind::StaticLeft, "", 81, 73, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "System Resources:", 8, 82, 63, 8},
        ControlTemplate{knot::aboutctl::Resources, ControlKind::StaticLeft, "", 81, 82, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Math Co-processor:", 8, 91, 66, 8},
        ControlTemplate{knot::aboutctl::Coprocessor, ControlKind::StaticLeft, "", 81, 91, 129, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Disk Space:", 8, 100, 70, 8},
        ControlTemplate{knot::aboutctl::Disk, ControlKind::StaticLeft, "", 81, 100, 128, 8},
    },
}};

// The splash window has no caption; its texts are one line of the template's font each.
const res::RegisterDialog splashWindow{res::DialogTemplate{
    knot::SplashTemplate, "", 75, 60, 217, 63, "Times New Roman", 12,
    res::DialogPopup | res::DialogModalFrame,
    {
        ControlTemplate{knot::LargeIconControl, ControlKind::OwnerDrawButton, "", 6, 8, 38, 40, res::StyleDisabled},
        ControlTemplate{-1, ControlKind::StaticLeft, "Knot! Keepmind for Windows", 59, 10, 150, 9},
        ControlTemplate{-1, ControlKind::StaticLeft, "Version 4.0", 59, 19, 150, 9},
    },
}};

}  // namespace
