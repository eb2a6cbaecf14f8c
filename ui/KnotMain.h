// The command line of knot: --list, --help, --version, or the windowed program.
#pragma once

namespace knot {

// Runs knot with its command line and returns the exit status.
int KnotMain(int argc, char** argv);

// Whether the windowed program can start, from the values of DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM (null when unset): a display is named, or QT_QPA_PLATFORM names a platform
// that needs none (offscreen, for one). Its list "a;b" is tried in order, so one such entry is
// enough; xcb and wayland entries need their display, and options after ':' do not count.
bool CanOpenWindows(const char* display, const char* waylandDisplay, const char* qtPlatform);

}  // namespace knot
