// Whether the windowed program can start: a display to open its windows on.
#pragma once

namespace knot {

// Whether the windowed program can start, from the values of DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM (null when unset): a display is named, or QT_QPA_PLATFORM names a platform
// that needs none (offscreen, for one). Its list "a;b" is tried in order, so one such entry is
// enough; xcb and wayland entries need their display, and options after ':' do not count.
bool CanOpenWindows(const char* display, const char* waylandDisplay, const char* qtPlatform);

}  // namespace knot
