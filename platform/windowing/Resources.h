// The program's resources as plain data: dialog templates, menus, accelerators and strings.
// Each resource file registers its entries at start-up with a Register* object; lookups by id.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace res {

// Control styles (bit flags), as dialog templates give them.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleGroup = 1u << 0,            // first control of a group (radio buttons, tab order)
    StyleTabStop = 1u << 1,
    StyleDisabled = 1u << 2,
    StyleHidden = 1u << 3,
    StyleBorder = 1u << 4,
    StyleVScroll = 1u << 5,
    StyleHScroll = 1u << 6,
    StyleMultiLine = 1u << 7,        // edit
    StyleReadOnly = 1u << 8,         // edit
    StyleAutoHScroll = 1u << 9,      // edit
    StyleWantReturn = 1u << 10,      // multi-line edit
    StyleSorted = 1u << 11,          // list box
    StyleNotify = 1u << 12,          // list box, static
    StyleOwnerDrawFixed = 1u << 13,  // list box
    StyleNoStrings = 1u << 14,       // list box: items carry no text
    StyleNoIntegralHeight = 1u << 15,// list box
    StyleUpperCase = 1u << 16,       // edit
    StylePassword = 1u << 17,        // edit
    StyleNumber = 1u << 18,          // edit: digits only
};

enum class ControlKind {
    StaticLeft,
    StaticCenter,
    StaticRight,
    Edit,
    PushButton,
    DefPushButton,
    AutoCheckBox,
    AutoRadioButton,
    GroupBox,
    ListBox,
    ComboBoxDropDownList,
    OwnerDrawButton,
    BlackRect,
    BlackFrame,
    Icon,
};

struct ControlTemplate {
    int id;             // -1 for controls without an id
    ControlKind kind;
    std::string text;
    int x, y, cx, cy;   // dialog units of the template's font
    unsigned style = StyleNone;
};

enum DialogStyle : unsigned {
    DialogNone = 0,
    DialogCaption = 1u << 0,
    DialogSysMenu = 1u << 1,
    DialogModalFrame = 1u << 2,
    DialogPopup = 1u << 3,
    DialogChild = 1u << 4,      // a form laid inside a frame
    DialogVisible = 1u << 5,
};

struct DialogTemplate {
    int id;
    std::string caption;
    int x, y, cx, cy;           // dialog units
    std::string fontName;       // as the template names it: "MS Sans Serif", "Arial", ...
    int pointSize;
    unsigned style;
    std::vector<ControlTemplate> controls;
};

// Menu items; a separator has command 0 and an empty text; a popup has items.
enum MenuFlags : unsigned { MenuNone = 0, MenuChecked = 1u << 0, MenuGrayed = 1u << 1 };

struct MenuItem {
    std::string text;           // with "&" before the mnemonic letter
    int command = 0;
    unsigned flags = MenuNone;
    std::vector<MenuItem> items;  // non-empty for a popup
};

// Keys of accelerators, named as on the keyboard.
enum AccelModifier : unsigned { AccelNone = 0, AccelShift = 1u << 0, AccelCtrl = 1u << 1, AccelAlt = 1u << 2 };

struct Accelerator {
    std::string key;            // "Return", "F1", "Home", "End", "PgDn", "PgUp", "Ins", "Del", "Backspace", or one letter "N"
    unsigned modifiers;
    int command;
};

struct Menu {
    int id;
    std::vector<MenuItem> items;  // the menu bar's popups
};

struct AcceleratorTable {
    int id;
    std::vector<Accelerator> entries;
};

// Registration, done by static objects in the resource files.
struct RegisterDialog { explicit RegisterDialog(DialogTemplate t); };
struct RegisterMenu { explicit RegisterMenu(Menu m); };
struct RegisterAccelerators { explicit RegisterAccelerators(AcceleratorTable t); };
struct RegisterStrings { RegisterStrings(std::initializer_list<std::pair<int, std::string>> entries); };

// Lookups; null or empty when the id is unknown.
const DialogTemplate* FindDialog(int id);
const Menu* FindMenu(int id);
const AcceleratorTable* FindAccelerators(int id);
// The string of the string table, or an empty text when there is none.
std::string LoadString(int id);
bool HasString(int id);

}  // namespace res
