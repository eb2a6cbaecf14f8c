// Dialog template 111: the chooser of another events list (the tables and version-3 files of the program directory).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Builds the chooser's layout as one constant whose constructor registers it during static
// initialization, so nothing in this file has to be called. The name can be typed in the edit box
// or looked up in the list below it, which sorts its own entries, so the order in which they are
// added doesn't matter. Control ids hold only within one dialog: 1000 and 1022 mean other controls
// in other templates.
const res::RegisterDialog loadEventsList{res::DialogTemplate{
    knot::LoadEventsListTemplate, "Load or Create Events List", 20, 20, 185, 173, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame,
    {
        ControlTemplate{1, ControlKind::DefPushButton, "&OK", 131, 6, 50, 14, res::StyleTabStop | res::StyleGroup},
        ControlTemplate{2, ControlKind::PushButton, "&Cancel", 131, 23, 50, 14, res::StyleTabStop},
        ControlTemplate{-1, ControlKind::StaticLeft, "File to Load or Create:", 4, 6, 92, 7},
        ControlTemplate{knot::loadlistctl::Name, ControlKind::Edit, "", 3, 20, 102, 12,
                        res::StyleBorder | res::StyleAutoHScroll | res::StyleTabStop},
        ControlTemplate{knot::loadlistctl::FileList, ControlKind::ListBox, "", 3, 42, 102, 123,
                        res::StyleSorted | res::StyleNotify | res::StyleVScroll | res::StyleBorder |
                            res::StyleNoIntegralHeight | res::StyleTabStop},
        ControlTemplate{knot::loadlistctl::Help, ControlKind::PushButton, "&Help", 127, 151, 50, 14, res::StyleTabStop},
    },
}};

}  // namespace
