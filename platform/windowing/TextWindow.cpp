// The text window: a read-only, fixed-pitch view of one text file with a Close button.
#include "platform/windowing/TextWindow.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

namespace platform {

TextWindow::TextWindow() {
    auto* layout = new QVBoxLayout(this);
    body_ = new QPlainTextEdit(this);
    body_->setReadOnly(true);
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The text itself takes the keys that move through it; the reader hears it by its name.
    body_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(body_, 1);
    auto* buttons = new QHBoxLayout;
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    resize(640, 480);
}

bool TextWindow::load(std::string_view path) {
    const std::string found = FindExistingFile(path);
    std::ifstream in(found, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    const QString name = QFileInfo(QString::fromStdString(std::string(path))).fileName();
    setWindowTitle(name);
    body_->setAccessibleName(name);
    if (found.empty() || !in || in.bad()) {
        body_->setPlainText(QStringLiteral("Can not read %1.").arg(QString::fromStdString(std::string(path))));
        return false;
    }
    std::string text = AsUtf8(bytes.str());
    // Lines that end with a carriage return and a line feed are lines all the same.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    body_->setPlainText(QString::fromStdString(lines));
    return true;
}

std::string TextWindow::text() const { return body_->toPlainText().toStdString(); }

void TextWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace platform
