// The base view: a child of the frame's client area.
#include "framework/View.h"

#include "framework/FrameWindow.h"

namespace fw {

View::View() = default;
View::~View() = default;

bool View::Create(FrameWindow* frame) {
    frame_ = frame;
    if (frame) frame->SetActiveView(this);
    return true;
}

void View::OnInitialUpdate() {}

}  // namespace fw
