// The document of knot, which holds nothing: new and open always succeed and store nothing.
#include "ui/CKnotDoc.h"

namespace knot {

bool CKnotDoc::OnNewDocument() { return fw::Document::OnNewDocument(); }

bool CKnotDoc::OnOpenDocument(const std::string& path) {
    // Nothing is read from the file; the path is only kept, as the framework expects.
    DeleteContents();
    SetPathName(path);
    return true;
}

void CKnotDoc::DeleteContents() {}

}  // namespace knot
