// The lookup tables behind the resource registration objects: each program registers its own data.
#include "platform/windowing/Resources.h"

#include <map>
#include <utility>

namespace res {
namespace {

// Keeps the registered data in four maps, each a static local built on first use, so registration
// objects in other source files can fill them during static initialisation in whatever order those
// files run. The Register constructors write to the maps, and the lookups go through Find, which
// leaves a table unchanged when the id is unknown. Pointers handed out point into map nodes, which
// stay put as more entries are added.
std::map<int, DialogTemplate>& Dialogs() { static std::map<int, DialogTemplate> m; return m; }
std::map<int, Menu>& Menus() { static std::map<int, Menu> m; return m; }
std::map<int, AcceleratorTable>& Accels() { static std::map<int, AcceleratorTable> m; return m; }
std::map<int, std::string>& Strings() { static std::map<int, std::string> m; return m; }

// The entry of an id, or null when it is unknown.
template <typename T>
const T* Find(const std::map<int, T>& table, int id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

// Registering an id a second time assigns over the existing entry, so the later data wins and
// pointers already handed out see it.
RegisterDialog::RegisterDialog(DialogTemplate t) { int id = t.id; Dialogs()[id] = std::move(t); }
RegisterMenu::RegisterMenu(Menu m) { int id = m.id; Menus()[id] = std::move(m); }
RegisterAccelerators::RegisterAccelerators(AcceleratorTable t) { int id = t.id; Accels()[id] = std::move(t); }
RegisterStrings::RegisterStrings(std::initializer_list<std::pair<int, std::string>> entries) {
    for (const auto& [id, text] : entries) Strings()[id] = text;
}

const DialogTemplate* FindDialog(int id) { return Find(Dialogs(), id); }
const Menu* FindMenu(int id) { return Find(Menus(), id); }
const AcceleratorTable* FindAccelerators(int id) { return Find(Accels(), id); }
std::string LoadString(int id) {
    const std::string* text = Find(Strings(), id);
    return text == nullptr ? std::string() : *text;
}
// Tells a string registered as empty from an unknown id, which LoadString returns alike.
bool HasString(int id) { return Find(Strings(), id) != nullptr; }

}  // namespace res
