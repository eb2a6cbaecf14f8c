// Dialog units and template fonts: how a template's positions become pixels on this desktop.
#pragma once

#include <QFont>
#include <QRect>
#include <string>

namespace platform {

// a * b / c rounded to the nearest integer, halves away from zero, computed without overflow;
// c == 0 gives -1. This is the rounding every dialog-unit conversion uses.
int MulDivRound(int a, int b, int c);

// The font a template names, mapped onto fonts of this desktop:
//   "MS Sans Serif" (and "Helv", "MS Shell Dlg", "System") -> "DejaVu Sans Condensed"
//   "Arial" (and "Helvetica")  -> "Liberation Sans" when installed, else "DejaVu Sans"
//   "Times New Roman" (and "Tms Rmn", "Times")
//                              -> "Liberation Serif" when installed, else "DejaVu Serif"
//   anything else              -> "DejaVu Sans"
// Face names match without regard to case.
// The point size is turned into a pixel size at 96 dots per inch (MulDivRound(pt, 96, 72)), so
// the layout does not depend on the screen's reported resolution.
QFont TemplateFont(const std::string& faceName, int pointSize);

// The family TemplateFont chooses for a face name (for tests and diagnostics).
std::string MappedFontFamily(const std::string& faceName);

// The base units of a font: the average character width (the width of "A".."Z" + "a".."z"
// divided by 26, then halved with rounding up) and the character height (ascent + descent).
// "DejaVu Sans Condensed" at 8 points gives 6 x 13.
struct BaseUnits {
    int cx = 6;
    int cy = 13;
};
BaseUnits MeasureBaseUnits(const QFont& font);

// Dialog units to pixels: x and widths by cx/4, y and heights by cy/8, each with MulDivRound.
QRect DialogToPixels(const QRect& dialogUnits, const BaseUnits& units);
int DialogXToPixels(int x, const BaseUnits& units);
int DialogYToPixels(int y, const BaseUnits& units);

}  // namespace platform
