// The document's default behaviour: new and open succeed and keep only the path.
#include "framework/Document.h"

namespace fw {

Document::Document() = default;
Document::~Document() = default;

bool Document::OnNewDocument() {
    DeleteContents();
    path_.clear();
    return true;
}

bool Document::OnOpenDocument(const std::string& path) {
    DeleteContents();
    path_ = path;
    return true;
}

void Document::DeleteContents() {}

}  // namespace fw
