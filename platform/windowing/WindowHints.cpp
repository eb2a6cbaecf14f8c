// The window manager's hints of fixed-size windows: the Motif hints without resizing and maximizing.
#include "platform/windowing/WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// The _MOTIF_WM_HINTS property: flags, functions, decorations, input mode, status.
constexpr std::uint32_t HintsFunctions = 1u << 0;
constexpr std::uint32_t HintsDecorations = 1u << 1;
constexpr std::uint32_t FunctionAll = 1u << 0;
constexpr std::uint32_t FunctionResize = 1u << 1;
constexpr std::uint32_t FunctionMaximize = 1u << 4;
constexpr std::uint32_t DecorationAll = 1u << 0;
constexpr std::uint32_t DecorationResizeHandle = 1u << 2;
constexpr std::uint32_t DecorationMaximize = 1u << 6;

// Passing 0 for only-if-exists makes the server create a missing atom, so NONE comes back only
// when the request fails. The reply is allocated with malloc, hence std::free.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void OfferFixedSizeOnly(QWidget* window) {
    if (!window || !window->isWindow() || window->minimumSize() != window->maximumSize()) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the window is first shown.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t hintsAtom = Atom(c, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE) return;
    // These defaults stand when the window has no usable property yet: everything allowed, to be
    // narrowed below.
    std::array<std::uint32_t, 5> hints{HintsFunctions | HintsDecorations, FunctionAll, DecorationAll, 0, 0};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, hintsAtom, hintsAtom, 0, 5), nullptr), &std::free);
    // Five 32-bit values take 20 bytes; a shorter or differently formatted property is ignored
    // rather than half copied.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 20)
        std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof hints);
    // "All" means every function or decoration but the ones named: name them one by one instead.
    if (!(hints[0] & HintsFunctions) || (hints[1] & FunctionAll)) hints[1] = 0x3e;
    // 0x7e sets bits 1 to 6, leaving out the "all" bit, just as 0x3e sets bits 1 to 5 for the
    // functions. From the defaults, the clearing below leaves functions 0x2c and decorations 0x3a.
    if (!(hints[0] & HintsDecorations) || (hints[2] & DecorationAll)) hints[2] = 0x7e;
    hints[0] |= HintsFunctions | HintsDecorations;
    hints[1] &= ~(FunctionResize | FunctionMaximize);
    hints[2] &= ~(DecorationResizeHandle | DecorationMaximize);
    // Replaces the whole property, so the input mode and status read above go back unchanged. The
    // flush sends the request now instead of leaving it in xcb's buffer.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, 5, hints.data());
    xcb_flush(c);
}

}  // namespace platform
