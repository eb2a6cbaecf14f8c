// Form views: the template's controls in the frame's client area, with owner drawing and data exchange.
#include "framework/FormView.h"

#include "framework/FrameWindow.h"

#include <QResizeEvent>

namespace fw {

// Fills a view with the controls of a dialog template and passes their events to virtual handlers.
// Create makes the panel as a child widget and connects its callbacks; until then panel_ is null
// and the methods return fallbacks. Data moves between controls and members through UpdateData,
// which OnInitialUpdate calls to load the controls.
FormView::FormView(int templateId) : templateId_(templateId) {}

// The panel is a child widget, deleted only after this destructor's body has run, so callbacks
// holding this view must be cut here.
FormView::~FormView() {
    if (panel_) {
        panel_->setCommandCallback(nullptr);
        panel_->setDrawItemCallback(nullptr);
        panel_->setMeasureItemCallback(nullptr);
        panel_->setPaintCallback(nullptr);
    }
}

bool FormView::Create(FrameWindow* frame) {
    const res::DialogTemplate* t = res::FindDialog(templateId_);
    if (!t) return false;
    panel_ = new platform::ControlPanel(*t, this);
    panel_->move(0, 0);
    panel_->setCommandCallback([this](int id, Notify code) {
        // Tested for each command: with a frame, routing starts there; otherwise the view handles
        // the command itself.
        if (frame_)
            frame_->RouteCommand(id, code);
        else
            RouteCommand(id, code);
    });
    panel_->setDrawItemCallback([this](const platform::OwnerDrawItem& item) {
        DeviceContext dc(*item.canvas, item.canvasOrigin);
        DrawItemInfo info{item.controlId, item.itemIndex, item.itemData, item.rect, item.action,
                          item.selected, item.focused, item.disabled, &dc};
        OnDrawItem(info);
    });
    panel_->setMeasureItemCallback([this](int controlId) { return OnMeasureItem(controlId); });
    setMinimumSize(0, 0);
    // The view starts at the template's size.
    resize(panel_->templateSize());
    return View::Create(frame);
}

void FormView::OnInitialUpdate() { UpdateData(false); }

void FormView::DoDataExchange(DataExchange&) {}

bool FormView::UpdateData(bool saving) {
    if (!panel_) return false;
    DataExchange dx(*panel_, saving);
    DoDataExchange(dx);
    return !dx.Failed();
}

void FormView::OnDrawItem(DrawItemInfo&) {}

int FormView::OnMeasureItem(int) { return panel_ ? QFontMetrics(panel_->templateFont()).height() : 13; }

Control FormView::GetControl(int id) { return Control(panel_, id); }

QSize FormView::FormSize() const { return panel_ ? panel_->templateSize() : QSize(); }

// With shrinkOnly each dimension takes the smaller value: a 400 x 300 form in a 500 x 200 client
// area gives 400 x 200.
void FormView::ResizeParentToFit(bool shrinkOnly) {
    if (!frame_) return;
    QSize target = FormSize();
    if (shrinkOnly) target = target.boundedTo(frame_->ClientAreaSize());
    frame_->SizeClientTo(target);
}

void FormView::Invalidate() {
    update();
    if (panel_) panel_->update();
}

void FormView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The panel follows the view but stays at least one pixel each way: 0 x 150 becomes 1 x 150.
    if (panel_) panel_->resize(event->size().expandedTo(QSize(1, 1)));
}

}  // namespace fw
