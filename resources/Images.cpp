// The lookup tables behind the bitmap and icon registration objects.
#include "resources/Images.h"

#include <cstdio>
#include <map>

namespace res {
namespace {

// Keeps bitmaps and icons in separate maps, so one id can name both. Each map is built on first
// use, which lets registration objects in other files run during static initialisation in whatever
// order.
std::map<int, XpmData>& Bitmaps() { static std::map<int, XpmData> m; return m; }
std::map<int, XpmData>& Icons() { static std::map<int, XpmData> m; return m; }

XpmData Find(const std::map<int, XpmData>& table, int id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

}  // namespace

RegisterBitmap::RegisterBitmap(int id, XpmData xpm) { Bitmaps()[id] = xpm; }
RegisterIcon::RegisterIcon(int id, XpmData xpm) { Icons()[id] = xpm; }

XpmData FindBitmap(int id) { return Find(Bitmaps(), id); }
XpmData FindIcon(int id) { return Find(Icons(), id); }

bool XpmSize(XpmData xpm, int& width, int& height) {
    if (xpm == nullptr || xpm[0] == nullptr) return false;
    // Parsed into locals first, so width and height keep the caller's values when the header is
    // refused.
    int w = 0, h = 0, colours = 0, cpp = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &cpp) != 4) return false;
    if (w <= 0 || h <= 0 || colours <= 0 || cpp <= 0) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace res
