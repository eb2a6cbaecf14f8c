// Whether the windowed program can start: a display to open its windows on.
#include "cli/Display.h"

#include <string_view>

namespace knot {
namespace {

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

// Whether a Qt platform name (options after ':' removed) stands for a window system that needs
// its display.
bool NeedsDisplay(std::string_view platform) {
    platform = platform.substr(0, platform.find(':'));
    return platform == "xcb" || platform.starts_with("wayland");
}

}  // namespace

bool CanOpenWindows(const char* display, const char* waylandDisplay, const char* qtPlatform) {
    if (NonEmpty(display) || NonEmpty(waylandDisplay)) return true;
    if (!NonEmpty(qtPlatform)) return false;
    std::string_view list = qtPlatform;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty() && !NeedsDisplay(entry)) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace knot
