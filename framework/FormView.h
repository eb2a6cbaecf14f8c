// A view whose contents are the controls of a dialog template, filling the frame's client area.
#pragma once

#include "framework/Control.h"
#include "framework/DeviceContext.h"
#include "framework/View.h"

namespace fw {

class FormView : public View {
    Q_OBJECT
public:
    explicit FormView(int templateId);
    ~FormView() override;

    // Builds the controls of the template; false when it does not exist.
    bool Create(FrameWindow* frame) override;
    // Base: UpdateData(false).
    void OnInitialUpdate() override;

    virtual void DoDataExchange(DataExchange& dx);
    bool UpdateData(bool saving = true);

    // Owner drawing of the form's controls; base draws nothing and measures the font's height.
    virtual void OnDrawItem(DrawItemInfo& item);
    virtual int OnMeasureItem(int controlId);

    int TemplateId() const { return templateId_; }
    Control GetControl(int id);
    platform::ControlPanel* Panel() const { return panel_; }
    // The size of the form in pixels.
    QSize FormSize() const;
    // Sizes the frame so that its client area fits the form exactly; with shrinkOnly the frame
    // may only get smaller.
    void ResizeParentToFit(bool shrinkOnly = true);
    void Invalidate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int templateId_;
    platform::ControlPanel* panel_ = nullptr;
};

}  // namespace fw
