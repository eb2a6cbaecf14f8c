// knot's program icon as PNG bytes, drawn from the same picture knot shows on its windows.
#include "setup/ProgramIcon.h"

#include "platform/Text.h"

#include <QBuffer>
#include <QImage>

namespace setup {
namespace {

#include "resources/KnotIcon.xpm"

bool IsKnot(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return platform::SameNoCase(name, "KNOT.EXE") || name == "knot";
}

}  // namespace

std::optional<std::string> ProgramIconPng(std::string_view path) {
    if (!IsKnot(path)) return std::nullopt;
    const QImage icon(knot_icon_xpm);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (icon.isNull() || !buffer.open(QIODevice::WriteOnly) || !icon.save(&buffer, "PNG")) return std::nullopt;
    return bytes.toStdString();
}

std::string ProgramWindowClass(std::string_view path) { return IsKnot(path) ? "knot" : ""; }

}  // namespace setup
