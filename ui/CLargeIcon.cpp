// The large program icon: icon 2 stretched into a framed, shadowed owner-drawn control.
#include "ui/CLargeIcon.h"

#include "framework/Bitmap.h"
#include "framework/Dialog.h"
#include "resources/Images.h"

#include <QImage>
#include <QPainter>

namespace knot {
namespace {

// The shadow's dark grey, a quarter of full brightness (not the plain grey 128, 128, 128).
const QColor ShadowGrey(64, 64, 64);

}  // namespace

void CLargeIcon::Attach(fw::Dialog& dialog, int controlId) {
    dialog_ = &dialog;
    controlId_ = controlId;
    if (QWidget* widget = dialog.GetControl(controlId).Widget())
        widget->setAccessibleName(QStringLiteral("Knot! Keepmind! icon"));
}

QSize CLargeIcon::ContentSize() { return QSize(2 * SystemIconSize + 8, 2 * SystemIconSize + 8); }

void CLargeIcon::SizeToContent() {
    if (dialog_ == nullptr) return;
    if (QWidget* widget = dialog_->GetControl(controlId_).Widget()) widget->resize(ContentSize());
}

void CLargeIcon::Draw(fw::DrawItemInfo& item) const {
    if (item.dc == nullptr) return;
    DrawLargeIcon(*item.dc, item.rect);
}

void CLargeIcon::DrawLargeIcon(fw::DeviceContext& dc, const QRect& control) {
    res::XpmData xpm = res::FindIcon(2);
    if (xpm == nullptr) return;
    QImage icon(xpm);
    if (icon.isNull()) return;
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    const int iw = icon.width();
    const int ih = icon.height();
    const int x0 = control.left();
    const int y0 = control.top();
    const int w = control.width();
    const int h = control.height();
    if (w <= 8 || h <= 8) return;

    // What the control shows now, shrunk to one icon, with the icon drawn over it: the icon's
    // transparent parts keep the background.
    fw::Bitmap memory;
    if (!memory.CreateColor(iw, ih)) return;
    {
        fw::DeviceContext memoryDc(memory);
        memoryDc.CopyPixelsScaled(0, 0, iw, ih, dc, x0 + 2, y0 + 2, w - 8, h - 8, fw::PixelOp::Copy);
        memoryDc.Painter().drawImage(0, 0, icon);
    }

    // The frame with the context's current brush inside, then the shadow on the right and bottom.
    fw::Pen black;
    black.colour = Qt::black;
    fw::Pen oldPen = dc.SelectPen(black);
    dc.Rectangle(QRect(x0, y0, w - 4, h - 4));
    dc.SelectPen(oldPen);
    dc.FillRect(QRect(x0 + w - 4, y0 + 4, 4, h - 4), ShadowGrey);
    dc.FillRect(QRect(x0 + 4, y0 + h - 4, w - 4, 4), ShadowGrey);

    // The icon and its background stretched back into the frame.
    fw::DeviceContext source(memory);
    dc.CopyPixelsScaled(x0 + 2, y0 + 2, w - 8, h - 8, source, 0, 0, iw, ih, fw::PixelOp::Copy);
}

}  // namespace knot
