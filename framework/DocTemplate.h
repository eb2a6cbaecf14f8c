// The single-document template: makes the document, the frame and the view from one resource id.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fw {

class Document;
class FrameWindow;
class View;

class SingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    SingleDocTemplate(int resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
                      ViewFactory makeView);
    ~SingleDocTemplate();

    int ResourceId() const { return resourceId_; }
    // Part `index` of string `resourceId`, split at '\n': 0 the window title, 1 the document
    // name, 2 the new-file name, 3 the filter name, 4 the filter extension, 5 the registry id,
    // 6 the registry name. Empty when missing.
    std::string TitlePart(int index) const;

    // A new document (no path) or one opened from path. The first time, makes the document,
    // the frame (LoadFrame(resourceId)) and the view (View::Create), in that order; later the
    // same objects are reused. Then the document's OnNewDocument or OnOpenDocument; when that
    // fails, null (a first-time frame is destroyed again). Last, the view's OnInitialUpdate, and
    // the frame is shown. Returns the document.
    Document* OpenDocumentFile(std::optional<std::string> path);

    Document* GetDocument() const { return document_.get(); }
    FrameWindow* GetFrame() const { return frame_.get(); }
    View* GetView() const { return view_; }
    // Destroys frame (with its view) and document, in that order.
    void CloseAll();

private:
    int resourceId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FrameWindow> frame_;
    View* view_ = nullptr;  // owned by the frame's widget tree
};

}  // namespace fw
