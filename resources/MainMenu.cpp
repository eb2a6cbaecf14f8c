// Menu 2 and accelerator table 2 of the main window.
#include "platform/windowing/Resources.h"

namespace {

using res::MenuItem;

MenuItem Item(const char* text, int command, unsigned flags = res::MenuNone) {
    return MenuItem{text, command, flags, {}};
}
MenuItem Separator() { return MenuItem{}; }
MenuItem Popup(const char* text, std::vector<MenuItem> items) {
    return MenuItem{text, 0, res::MenuNone, std::move(items)};
}

const res::RegisterMenu mainMenu{res::Menu{2, {
    Popup("&File", {
        Item("&Open an Events List.", 32790),
        Item("&Import Birthdays...", 32800),
        Item("Sync &Now", 32801),
        Separator(),
        Item("&Print Today's List", 32788),
        Separator(),
        Item("E&xit", 57665),
    }),
    Popup("Actions", {
        Item("&Show Event", 32776),
        Item("&View a Different Day", 32793),
        Separator(),
        Item("&Edit Events List", 32774),
        Item("So&rt Events List", 32796),
    }),
    // Both switches start checked; the application takes a mark off when its switch is off.
    Popup("&Options", {
        Item("&Show Quotes", 32777, res::MenuChecked),
        Item("Sounds &On", 32792, res::MenuChecked),
        Item("&Preferences", 32787),
    }),
    Popup("&Help", {
        Item("&Contents", 57666),
        Item("&Help On Help", 57667),
        Separator(),
        Item("&About Knot...", 57664),
    }),
}}};

using res::AccelAlt;
using res::AccelCtrl;
using res::AccelNone;
using res::AccelShift;

const res::RegisterAccelerators mainAccelerators{res::AcceleratorTable{2, {
    {"Return", AccelNone, 32776},      // Show Event
    {"F1", AccelNone, 57669},          // Help
    {"F2", AccelNone, 32797},          // View Calendar
    {"F6", AccelNone, 57680},          // next pane
    {"F6", AccelShift, 57681},         // previous pane
    {"Home", AccelCtrl, 32778},        // first event (editor)
    {"Home", AccelAlt, 32778},
    {"End", AccelCtrl, 32779},         // last event (editor)
    {"End", AccelAlt, 32779},
    {"PgDn", AccelCtrl, 1012},         // next event (editor)
    {"PgUp", AccelCtrl, 1009},         // previous event (editor)
    {"N", AccelCtrl, 57600},           // new document
    {"O", AccelCtrl, 57601},           // open document
    {"S", AccelCtrl, 57603},           // save
    {"C", AccelCtrl, 57634},           // copy
    {"Ins", AccelCtrl, 57634},
    {"V", AccelCtrl, 57637},           // paste
    {"Ins", AccelShift, 57637},
    {"X", AccelCtrl, 57635},           // cut
    {"Del", AccelShift, 57635},
    {"Z", AccelCtrl, 57643},           // undo
    {"Backspace", AccelAlt, 57643},
}}};

}  // namespace
