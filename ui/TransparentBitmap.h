// Pictures drawn with a transparent background, and the set of list pictures the main view keeps.
#pragma once

#include "framework/Bitmap.h"
#include "framework/DeviceContext.h"

#include <array>
#include <cstddef>

namespace knot {

// A 16-colour picture whose top-left pixel gives the colour that is left out when it is drawn.
// Its width and height are fetched from the bitmap the first time either is asked for while
// either is still 0; the monochrome mask is made on the first transparent draw and kept.
class TransparentBitmap {
public:
    TransparentBitmap() = default;
    TransparentBitmap(const TransparentBitmap&) = delete;
    TransparentBitmap& operator=(const TransparentBitmap&) = delete;

    // Loads bitmap resource `id` (an XPM registered with res::RegisterBitmap); false when there is
    // no such bitmap or it cannot be read. Any earlier picture and mask are dropped.
    bool LoadBitmap(int id);
    // Drops the picture and the mask.
    void Release();
    bool IsLoaded() const { return !bitmap_.IsNull(); }

    int Width();
    int Height();

    // Draws the picture with its top-left corner at (x, y): the destination shows through the
    // pixels of the transparent colour. On a context with pixels the picture is combined on an
    // off-screen copy of the destination (picture XOR, mask AND, picture XOR) and copied to dc
    // once; on a context without pixels (a printer) it is painted through an alpha channel.
    void DrawTransparent(fw::DeviceContext& dc, int x, int y);

    const fw::Bitmap& Picture() const { return bitmap_; }
    // Null until the first transparent draw.
    const fw::Bitmap* Mask() const { return mask_.IsNull() ? nullptr : &mask_; }

private:
    void fetchSize();
    void makeMask();

    fw::Bitmap bitmap_;
    fw::Bitmap mask_;
    int width_ = 0;
    int height_ = 0;
};

// The 20 pictures of the main list, one per picture code, in the small (12 x 12) or the large
// (18 x 20) size.
class PictureSet {
public:
    struct Entry {
        int code;         // picture code of the keyword table
        int smallBitmap;  // bitmap id at the small size
        int largeBitmap;  // bitmap id at the large size
    };
    static constexpr std::size_t Size = 20;
    static const std::array<Entry, Size>& Table();

    // Loads all 20 pictures at one size; false when any of them could not be loaded.
    bool Load(bool large);
    void Release();
    bool IsLarge() const { return large_; }

    // The picture for a code; any code not in the table gives the default picture (104/114).
    TransparentBitmap& For(int code);

private:
    std::array<TransparentBitmap, Size> pictures_;
    bool large_ = true;
};

}  // namespace knot
