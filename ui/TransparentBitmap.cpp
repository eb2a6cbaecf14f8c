// Transparent drawing of the list pictures through a mask and XOR/AND pixel copies, and the picture set.
#include "ui/TransparentBitmap.h"

#include "core/Wording.h"
#include "resources/Images.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace knot {

// Loads pictures by bitmap id and draws them with the colour of their top-left pixel left out.
// Loading first releases what was held; the size and the mask are then derived from the new bitmap
// when needed and kept until the next release. PictureSet holds one picture per table row, at the
// same index, and finds it again by its code.
bool TransparentBitmap::LoadBitmap(int id) {
    Release();
    const res::XpmData xpm = res::FindBitmap(id);
    if (xpm == nullptr) return false;
    if (!bitmap_.LoadXpmData(xpm)) {
        bitmap_.Reset();
        return false;
    }
    return true;
}

void TransparentBitmap::Release() {
    bitmap_.Reset();
    mask_.Reset();
    // A size of 0 makes fetchSize read the next bitmap instead of keeping the old measurements.
    width_ = 0;
    height_ = 0;
}

void TransparentBitmap::fetchSize() {
    if (width_ == 0 || height_ == 0) {
        width_ = bitmap_.Width();
        height_ = bitmap_.Height();
    }
}

int TransparentBitmap::Width() {
    fetchSize();
    return width_;
}

int TransparentBitmap::Height() {
    fetchSize();
    return height_;
}

// The mask is white (1) where the picture has the colour of its top-left pixel, black (0)
// elsewhere: a copy to a monochrome bitmap with the picture's background colour set to it.
void TransparentBitmap::makeMask() {
    const int w = Width();
    const int h = Height();
    fw::Bitmap mask;
    // On failure mask_ stays null: this draw shows nothing, and the next one tries again.
    if (!mask.CreateMonochrome(w, h)) return;
    {
        fw::DeviceContext pictureDc(bitmap_);
        fw::DeviceContext maskDc(mask);
        pictureDc.SetBkColor(pictureDc.GetPixel(0, 0));
        maskDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, fw::PixelOp::Copy);
    }
    mask_ = std::move(mask);
}

void TransparentBitmap::DrawTransparent(fw::DeviceContext& dc, int x, int y) {
    if (!IsLoaded()) return;
    const int w = Width();
    const int h = Height();
    if (w <= 0 || h <= 0) return;
    if (mask_.IsNull()) makeMask();
    if (mask_.IsNull()) return;

    // The XOR and AND steps below need the destination's pixels, so a context without them takes
    // another way.
    if (!dc.HasPixels()) {
        // No destination to read: paint the picture with the mask as its alpha channel.
        QImage picture = bitmap_.Image().convertToFormat(QImage::Format_ARGB32);
        const QImage& mask = mask_.Image();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (qRed(mask.pixel(i, j)) != 0) picture.setPixel(i, j, qRgba(0, 0, 0, 0));
        dc.Painter().drawImage(QPoint(x, y), picture);
        return;
    }

    fw::Bitmap offscreen;
    if (!offscreen.CreateCompatible(dc, w, h)) return;
    {
        fw::DeviceContext offDc(offscreen);
        fw::DeviceContext pictureDc(bitmap_);
        fw::DeviceContext maskDc(mask_);
        offDc.CopyPixels(0, 0, w, h, dc, x, y, fw::PixelOp::Copy);
        // These colours expand the monochrome mask in the AND step: 1 becomes white, which keeps
        // the pixel, and 0 becomes black, which clears it.
        offDc.SetBkColor(Qt::white);
        offDc.SetTextColor(Qt::black);
        // Two XORs with the picture cancel out where the mask is white. With destination 0x5A and
        // picture 0x0F, the first gives 0x55; white keeps it and the last XOR restores 0x5A, while
        // black clears it to 0 and the last XOR leaves 0x0F.
        offDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, fw::PixelOp::Xor);
        offDc.CopyPixels(0, 0, w, h, maskDc, 0, 0, fw::PixelOp::And);
        offDc.CopyPixels(0, 0, w, h, pictureDc, 0, 0, fw::PixelOp::Xor);
        dc.CopyPixels(x, y, w, h, offDc, 0, 0, fw::PixelOp::Copy);
    }
}

const std::array<PictureSet::Entry, PictureSet::Size>& PictureSet::Table() {
    static const std::array<Entry, Size> table = {{
        {105, 105, 118}, {104, 104, 114}, {101, 101, 110}, {102, 102, 111}, {103, 103, 112},
        {106, 106, 113}, {109, 109, 115}, {108, 108, 116}, {107, 107, 117}, {124, 124, 123},
        {126, 126, 125}, {127, 127, 128}, {130, 130, 129}, {131, 131, 132}, {133, 133, 134},
        {138, 138, 139}, {137, 137, 136}, {140, 140, 141}, {142, 142, 143}, {144, 144, 145},
    }};
    return table;
}

bool PictureSet::Load(bool large) {
    large_ = large;
    bool all = true;
    for (std::size_t i = 0; i < Size; ++i) {
        const Entry& e = Table()[i];
        // A failed picture does not stop the loop: the rest still load, and DrawTransparent skips
        // the one left empty.
        if (!pictures_[i].LoadBitmap(large ? e.largeBitmap : e.smallBitmap)) all = false;
    }
    return all;
}

void PictureSet::Release() {
    for (auto& picture : pictures_) picture.Release();
}

TransparentBitmap& PictureSet::For(int code) {
    std::size_t fallback = 0;
    for (std::size_t i = 0; i < Size; ++i) {
        if (Table()[i].code == code) return pictures_[i];
        // The same pass notes the default's row, so an unknown code needs no second search.
        if (Table()[i].code == DefaultPicture) fallback = i;
    }
    return pictures_[fallback];
}

}  // namespace knot
