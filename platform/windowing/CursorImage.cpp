// The current cursor image read from the X server through XFixes, with the nominal size as fallback.
#include "platform/windowing/CursorImage.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr int DefaultCursorSize = 32;

// A value that atoi can't read gives 0, so "abc" falls back to the default just as 0, a negative
// number or 513 does; "48" gives 48.
int NominalCursorSize() {
    if (const char* size = std::getenv("XCURSOR_SIZE")) {
        const int n = std::atoi(size);
        if (n > 0 && n <= 512) return n;
    }
    return DefaultCursorSize;
}

// The X connection of this process when it runs on the xcb platform; null otherwise.
xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    // qGuiApp is null until the application object exists. The connection belongs to Qt, so
    // callers must not disconnect it.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Each failed step returns nullopt, which makes CurrentCursorExtent use the nominal size. xcb
// allocates replies with malloc, hence std::free as the deleter.
std::optional<CursorExtent> ServerCursorExtent() {
    xcb_connection_t* connection = XConnection();
    if (!connection) return std::nullopt;
    // XFixes must be asked for its version before its requests are used.
    std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> version(
        xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr), &std::free);
    if (!version || version->major_version < 1) return std::nullopt;
    std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> reply(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr), &std::free);
    if (!reply || reply->width == 0 || reply->height == 0) return std::nullopt;
    const int w = reply->width, h = reply->height;
    // The length counts 32-bit pixels; a shorter reply would make the copy below read past its
    // end.
    if (xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()) < w * h) return std::nullopt;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    QImage image(w, h, QImage::Format_ARGB32);
    // The reply's rows are w pixels apart with no padding, while scanLine finds each row by the
    // image's own stride.
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), pixels + static_cast<std::size_t>(y) * w, 4u * w);
    CursorExtent extent;
    extent.visibleBelow = VisibleRowsBelow(image, reply->yhot);
    extent.height = h;
    extent.fromImage = true;
    return extent;
}

}  // namespace

// Scans upwards for the lowest row with a pixel that isn't fully transparent and counts from the
// hot row to it, both included: row 20 with hotY 4 gives 20 + 1 - 4 = 17. A hot spot below that
// row, or a fully transparent image, gives 0.
int VisibleRowsBelow(const QImage& cursorImage, int hotY) {
    const QImage argb = cursorImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = argb.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0) return std::max(0, y + 1 - hotY);
    }
    return 0;
}

CursorExtent CurrentCursorExtent() {
    if (std::optional<CursorExtent> server = ServerCursorExtent()) return *server;
    // Without an image the whole nominal height counts as visible below the hot spot.
    const int size = NominalCursorSize();
    return CursorExtent{size, size, false};
}

}  // namespace platform
