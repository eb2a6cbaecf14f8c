// Dialog template 102: the main view's form (header line, quotation line, the list of events).
#include "platform/windowing/Resources.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

const res::RegisterDialog mainViewForm{res::DialogTemplate{
    102, "", 0, 0, 330, 166, "MS Sans Serif", 8,
    res::DialogChild,
    {
        ControlTemplate{1001, ControlKind::StaticCenter, "Today is:", 0, 6, 330, 10},
        ControlTemplate{1002, ControlKind::StaticCenter, "", 0, 20, 330, 11},
        ControlTemplate{1000, ControlKind::ListBox, "", 1, 42, 327, 121,
                        res::StyleOwnerDrawFixed | res::StyleNoStrings | res::StyleNotify |
                            res::StyleVScroll | res::StyleBorder | res::StyleNoIntegralHeight},
    },
}};

}  // namespace
