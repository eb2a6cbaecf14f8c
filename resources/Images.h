// Bitmaps and icons of the program as XPM data, registered by id like the other resources.
#pragma once

namespace res {

// XPM text as C arrays of lines: header "w h colours chars-per-pixel", colour lines, pixel rows.
// The arrays are static data of the resource files and live for the whole run.
using XpmData = const char* const*;

// Toolbar strips and other bitmaps (bitmap 2: the main toolbar, seven 16 x 15 images side by side).
struct RegisterBitmap { RegisterBitmap(int id, XpmData xpm); };
// Icons (icon 2: the program's icon, 32 x 32).
struct RegisterIcon { RegisterIcon(int id, XpmData xpm); };

// The XPM of a bitmap or icon, or null when the id is unknown.
XpmData FindBitmap(int id);
XpmData FindIcon(int id);

// Width and height from an XPM header; false when the header is missing or malformed.
bool XpmSize(XpmData xpm, int& width, int& height);

}  // namespace res
