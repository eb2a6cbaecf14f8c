// The document of the single-document application: created, opened and closed with its frame.
#pragma once

#include "framework/CommandTarget.h"

#include <string>

namespace fw {

class View;

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    // A new document: DeleteContents, then an empty path; true when it may go on.
    virtual bool OnNewDocument();
    // A document read from path: DeleteContents, then the path is kept; true on success.
    virtual bool OnOpenDocument(const std::string& path);
    // Drops whatever the document holds; called before new and open.
    virtual void DeleteContents();

    const std::string& GetPathName() const { return path_; }
    void SetPathName(const std::string& path) { path_ = path; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    View* GetView() const { return view_; }
    void SetView(View* view) { view_ = view; }

private:
    std::string path_;
    std::string title_;
    View* view_ = nullptr;
};

}  // namespace fw
