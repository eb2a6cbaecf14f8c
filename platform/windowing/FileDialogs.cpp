// The open-file dialog of the desktop, or the test answerer in its place.
#include "platform/windowing/FileDialogs.h"

#include <QFileDialog>

namespace platform {

namespace {
// Asks for a file to open through Qt's dialog, unless an answerer has been set; then its reply is
// returned and no dialog appears. The setter and the question share the single answerer kept here.
OpenFileAnswerer& Answerer() {
    static OpenFileAnswerer answerer;
    return answerer;
}
}  // namespace

void SetOpenFileAnswerer(OpenFileAnswerer answerer) { Answerer() = std::move(answerer); }

std::optional<std::string> AskOpenFileName(QWidget* owner, std::string_view caption,
                                           std::string_view directory, std::string_view filter) {
    // Called through a copy, so an answerer may replace itself while it runs. The directory and
    // filter are not passed to it.
    if (OpenFileAnswerer answerer = Answerer()) return answerer(std::string(caption));
    QString chosen = QFileDialog::getOpenFileName(
        owner, QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
        QString::fromUtf8(directory.data(), static_cast<int>(directory.size())),
        QString::fromUtf8(filter.data(), static_cast<int>(filter.size())));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace platform
