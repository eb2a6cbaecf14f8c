// A window that shows a text file as it is (the Read Me entry's README.DOC), read-only.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace platform {

// The file's text in a fixed-pitch font, its lines as they are (no wrapping), under the caption
// of the file's name; a file that is not UTF-8 is read as Windows-1252. Escape or Close closes
// it. A file that cannot be read shows a line saying so.
class TextWindow : public QWidget {
    Q_OBJECT
public:
    TextWindow();
    // Loads the file (found whatever the case of its name); false when it cannot be read.
    bool load(std::string_view path);
    // The text shown, for tests.
    std::string text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* body_ = nullptr;
};

}  // namespace platform
