// The document of knot: it holds no data; the events live in their tables.
#pragma once

#include "framework/Document.h"

#include <string>

namespace knot {

// Creating a new document always succeeds; opening one reads nothing and succeeds.
class CKnotDoc : public fw::Document {
public:
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    void DeleteContents() override;
};

}  // namespace knot
