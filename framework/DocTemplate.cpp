// The single-document template: making, reusing and closing the document, its frame and its view.
#include "framework/DocTemplate.h"

#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "platform/windowing/Resources.h"

#include <filesystem>

namespace fw {

// Builds one document, frame and view on the first open and reuses them for later ones.
// OpenDocumentFile wires the three together, then has the document load or start afresh before the
// view updates. CloseAll undoes any partial construction, so a failed first open can be retried
// from the beginning.
SingleDocTemplate::SingleDocTemplate(int resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
                                     ViewFactory makeView)
    : resourceId_(resourceId),
      makeDocument_(std::move(makeDocument)),
      makeFrame_(std::move(makeFrame)),
      makeView_(std::move(makeView)) {}

SingleDocTemplate::~SingleDocTemplate() { CloseAll(); }

// For "Main\nDoc\nNew", index 1 skips one newline to start at 5, finds the next at 8 and returns
// "Doc"; index 3 runs out of newlines and returns an empty string.
std::string SingleDocTemplate::TitlePart(int index) const {
    std::string text = res::LoadString(resourceId_);
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) return {};
        start = nl + 1;
    }
    std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Document* SingleDocTemplate::OpenDocumentFile(std::optional<std::string> path) {
    bool first = !document_;
    if (first) {
        // Document and frame fall back to the base classes without a factory; a view has no
        // fallback, so opening fails.
        document_ = makeDocument_ ? makeDocument_() : std::make_unique<Document>();
        frame_ = makeFrame_ ? makeFrame_() : std::make_unique<FrameWindow>();
        if (!document_ || !frame_ || !frame_->LoadFrame(resourceId_)) {
            CloseAll();
            return nullptr;
        }
        std::unique_ptr<View> view = makeView_ ? makeView_() : nullptr;
        if (!view) {
            CloseAll();
            return nullptr;
        }
        // Set before Create so that the view can reach its document while it is being created.
        view->SetDocument(document_.get());
        if (!view->Create(frame_.get())) {
            // view_ is not set yet, so CloseAll would not delete this view; it must go while its
            // frame still exists.
            view.reset();
            CloseAll();
            return nullptr;
        }
        view_ = view.release();  // the frame's widget tree holds it now
        if (!view_->parent()) frame_->SetActiveView(view_);
        document_->SetView(view_);
    }
    bool ok = path ? document_->OnOpenDocument(*path) : document_->OnNewDocument();
    if (!ok) {
        // On a later failure the existing document, frame and view stay in place.
        if (first) CloseAll();
        return nullptr;
    }
    if (path) {
        document_->SetPathName(*path);
        // The title is the file name alone: "data/may.txt" gives "may.txt".
        document_->SetTitle(std::filesystem::path(*path).filename().string());
    } else {
        document_->SetTitle("Untitled");
    }
    view_->OnInitialUpdate();
    if (frame_ && first) frame_->show();
    return document_.get();
}

void SingleDocTemplate::CloseAll() {
    // The view goes first, while its frame and document still exist.
    if (view_) {
        View* view = view_;
        // Cleared before the delete, so GetView cannot return a view under destruction.
        view_ = nullptr;
        if (frame_) {
            frame_->hide();
            frame_->SetActiveView(nullptr);
        }
        delete view;
    }
    frame_.reset();
    document_.reset();
}

}  // namespace fw
