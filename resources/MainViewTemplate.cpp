// Dialog template 102: the main view's form (header line, quotation line, the list of events).
#include "platform/windowing/Resources.h"
#include "resources/DialogIds.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Registers a borderless child form, not a popup, with two centred lines above the list. The list
// is owner-drawn and keeps no strings, so its owner must paint each row from its own data; it
// can't be searched or sorted by text.
const res::RegisterDialog mainViewForm{res::DialogTemplate{
    knot::MainViewTemplate, "", 0, 0, 330, 166, "MS Sans Serif", 8,
    res::DialogChild,
    {
        ControlTemplate{knot::HeaderLineControl, ControlKind::StaticCenter, "Today is:", 0, 6, 330, 10},
        ControlTemplate{knot::QuotationControl, ControlKind::StaticCenter, "", 0, 20, 330, 11},
        ControlTemplate{knot::EventListControl, ControlKind::ListBox, "", 1, 42, 327, 121,
                        res::StyleOwnerDrawFixed | res::StyleNoStrings | res::StyleNotify |
                            res::StyleVScroll | res::StyleBorder | res::StyleNoIntegralHeight},
    },
}};

}  // namespace
