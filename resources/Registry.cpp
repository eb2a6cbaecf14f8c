// The lookup tables behind the resource registration objects.
#include "resources/Resources.h"

#include <map>

namespace res {
namespace {

// Stores dialogs, menus, accelerators and strings by id, one map per kind. Registration objects
// fill the maps during static initialisation, and each map is created on first use so that it
// exists whichever file runs first. Lookups return pointers into the maps, which stay valid as
// other ids are added.
std::map<int, DialogTemplate>& Dialogs() { static std::map<int, DialogTemplate> m; return m; }
std::map<int, Menu>& Menus() { static std::map<int, Menu> m; return m; }
std::map<int, AcceleratorTable>& Accels() { static std::map<int, AcceleratorTable> m; return m; }
std::map<int, std::string>& Strings() { static std::map<int, std::string> m; return m; }

}  // namespace

// The id is copied out before t is moved from. Registering an id again replaces the earlier
// template.
RegisterDialog::RegisterDialog(DialogTemplate t) { int id = t.id; Dialogs()[id] = std::move(t); }
RegisterMenu::RegisterMenu(Menu m) { int id = m.id; Menus()[id] = std::move(m); }
RegisterAccelerators::RegisterAccelerators(AcceleratorTable t) { int id = t.id; Accels()[id] = std::move(t); }
RegisterStrings::RegisterStrings(std::initializer_list<std::pair<int, std::string>> entries) {
    for (const auto& [id, text] : entries) Strings()[id] = text;
}

const DialogTemplate* FindDialog(int id) {
    auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : &it->second;
}
const Menu* FindMenu(int id) {
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : &it->second;
}
const AcceleratorTable* FindAccelerators(int id) {
    auto it = Accels().find(id);
    return it == Accels().end() ? nullptr : &it->second;
}
// An unknown id and an empty text look alike here; HasString tells them apart.
std::string LoadString(int id) {
    auto it = Strings().find(id);
    return it == Strings().end() ? std::string() : it->second;
}
bool HasString(int id) { return Strings().count(id) != 0; }

}  // namespace res
