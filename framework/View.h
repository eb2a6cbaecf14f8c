// The view of a frame: the widget in the frame's client area that gets commands first.
#pragma once

#include "framework/CommandTarget.h"

#include <QWidget>

namespace fw {

class Document;
class FrameWindow;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    View();
    ~View() override;

    // Builds the view's contents as a child of frame's client area; false on failure.
    virtual bool Create(FrameWindow* frame);
    // After a new or opened document: the view fills itself. Base does nothing.
    virtual void OnInitialUpdate();

    Document* GetDocument() const { return document_; }
    void SetDocument(Document* document) { document_ = document; }
    FrameWindow* GetParentFrame() const { return frame_; }

protected:
    FrameWindow* frame_ = nullptr;

private:
    Document* document_ = nullptr;
};

}  // namespace fw
