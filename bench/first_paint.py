#!/usr/bin/env python3
# Times knot's start until its first list is painted, on the X display of $DISPLAY: starts knot,
# answers the "Oh Knot!" message (997 events) with Return as soon as it shows, and reads the main
# window's pixels until its list box is painted (white covers a quarter of the window). Prints
# one line "shown_ms painted_ms waited_ms": the main window (or the message) shown, the list
# painted, and the time the message stood waiting for its key, all from the start.
# Usage: first_paint.py KNOT
import ctypes
import subprocess
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("rest", ctypes.c_byte * 256)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")


def shown(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def painted(window):
    attributes = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, int(window), ctypes.byref(attributes)):
        return False
    width, height = attributes.width, attributes.height
    image = x11.XGetImage(display, int(window), 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        return False
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
    x11.XFree(image.contents.data)
    x11.XFree(image)
    white = data.count(b"\xff\xff\xff")
    return white * 4 > width * height


def main():
    knot = sys.argv[1]
    start = time.monotonic()
    program = subprocess.Popen([knot], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ms = lambda: (time.monotonic() - start) * 1000
    shown_at = waited = None
    main_window = None
    try:
        while ms() < 20000:
            main_window = shown("^Knot! Keepmind! for Windows$")
            if main_window:
                break
            message = shown("^Oh Knot!$")
            if message:
                message_at = ms()
                shown_at = shown_at or message_at
                subprocess.run(["xdotool", "windowfocus", "--sync", message], stderr=subprocess.DEVNULL)
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"])
                waited = ms() - message_at
                while shown("^Oh Knot!$") and ms() < 20000:
                    time.sleep(0.002)
            time.sleep(0.002)
        if not main_window:
            sys.exit("no main window after 20 s")
        shown_at = shown_at or ms()
        while not painted(main_window):
            if ms() > 20000:
                sys.exit("the list was not painted within 20 s")
            time.sleep(0.001)
        painted_at = ms()
    finally:
        program.kill()
        program.wait()
    print(f"{shown_at:.0f} {painted_at:.0f} {waited or 0:.0f}")


main()
