// The toolbar: button layout, painting of raised and pressed buttons, and presses that send commands.
#include "framework/ToolBar.h"

#include "framework/Commands.h"
#include "framework/FrameWindow.h"
#include "framework/ToolBarAccessible.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/Resources.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace fw {

namespace {
// Turns a list of command ids into a row of self-drawn buttons and turns mouse presses on them
// into frame commands. ItemRect is the one source of geometry: hit testing, painting, tips and the
// size hint all use it. A press stores the button's index in pressed_, painting shows that button
// sunken while the cursor is over it, and the release clears the index and sends the command if it
// happens over the same button. Without a frame, presses still show but send nothing.
constexpr int LeftMargin = 6;
constexpr int TopMargin = 3;
constexpr int SeparatorWidth = 8;
}  // namespace

ToolBar::ToolBar(FrameWindow* frame) : QWidget(frame), frame_(frame) {
    ToolBarAccessible::Install();
    setAccessibleName(QStringLiteral("Toolbar"));
    setAttribute(Qt::WA_Hover);
    // Moves then arrive with no button held as well, which OnMouseMove overrides in derived bars
    // can use; the base ignores those.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setFixedHeight(buttonSize_.height() + 2 * TopMargin);
}

ToolBar::~ToolBar() = default;

bool ToolBar::LoadBitmap(const Bitmap& strip) {
    // A null strip is refused and the current images stay.
    if (strip.IsNull()) return false;
    strip_ = strip;
    update();
    return true;
}

bool ToolBar::LoadBitmapFile(std::string_view xpmPath) {
    Bitmap b;
    return b.LoadXpmFile(xpmPath) && LoadBitmap(b);
}

bool ToolBar::LoadBitmapData(const char* const* xpm) {
    Bitmap b;
    return b.LoadXpmData(xpm) && LoadBitmap(b);
}

void ToolBar::SetSizes(QSize buttonSize, QSize imageSize) {
    if (buttonSize.isEmpty() || imageSize.isEmpty()) return;
    buttonSize_ = buttonSize;
    imageSize_ = imageSize;
    setFixedHeight(buttonSize_.height() + 2 * TopMargin);
    updateGeometry();
    update();
}

// Starts afresh: each button is enabled again, whatever SetButtonEnabled set before.
bool ToolBar::SetButtons(const std::vector<int>& items) {
    items_.clear();
    int image = 0;
    for (int command : items) {
        Item item;
        item.command = command;
        // Separators use up no image: the items 10, 0, 11 get images 0, -1 and 1.
        if (command != 0) item.image = image++;
        items_.push_back(item);
    }
    // The index referred to the old list and could now name another item.
    pressed_ = -1;
    updateGeometry();
    update();
    return true;
}

int ToolBar::CommandOf(int index) const {
    if (index < 0 || index >= ItemCount()) return 0;
    return items_[static_cast<std::size_t>(index)].command;
}

// 0 marks separators, so it is never looked up as a button. If two buttons carry the same command,
// the first is found.
int ToolBar::CommandToIndex(int command) const {
    if (command == 0) return -1;
    for (int i = 0; i < ItemCount(); ++i)
        if (items_[static_cast<std::size_t>(i)].command == command) return i;
    return -1;
}

// A button advances x by one pixel less than its width, so neighbours share a border column. At
// the default size two adjacent buttons cover x 6 to 28 and 28 to 50.
QRect ToolBar::ItemRect(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    int x = LeftMargin;
    for (int i = 0; i < index; ++i) x += items_[static_cast<std::size_t>(i)].command == 0 ? SeparatorWidth : buttonSize_.width() - 1;
    int w = items_[static_cast<std::size_t>(index)].command == 0 ? SeparatorWidth : buttonSize_.width();
    return QRect(x, TopMargin, w, buttonSize_.height());
}

// On the column shared by two buttons the left one wins, as the lower index is tried first.
int ToolBar::HitTest(QPoint point) const {
    for (int i = 0; i < ItemCount(); ++i) {
        if (items_[static_cast<std::size_t>(i)].command == 0) continue;
        if (ItemRect(i).contains(point)) return i;
    }
    return -1;
}

void ToolBar::SetButtonEnabled(int command, bool enabled) {
    int i = CommandToIndex(command);
    if (i < 0) return;
    items_[static_cast<std::size_t>(i)].enabled = enabled;
    // Cancels a press in progress, so the coming release sends no command.
    if (!enabled && pressed_ == i) pressed_ = -1;
    update();
}

bool ToolBar::IsButtonEnabled(int command) const {
    int i = CommandToIndex(command);
    return i >= 0 && items_[static_cast<std::size_t>(i)].enabled;
}

// Calls the mouse handlers directly, so overrides in derived bars run as for a real click. Press
// and release share the button's centre, so the release counts as over the button.
bool ToolBar::ClickButton(int command) {
    int i = CommandToIndex(command);
    if (i < 0 || !items_[static_cast<std::size_t>(i)].enabled) return false;
    QPoint centre = ItemRect(i).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
    return true;
}

bool ToolBar::OnIdleUpdate() { return false; }

QSize ToolBar::sizeHint() const {
    // The last item's right edge plus a left margin's width: 35 for a single default button, 12
    // for an empty bar.
    QRect last = ItemCount() ? ItemRect(ItemCount() - 1) : QRect(LeftMargin, 0, 0, 0);
    return QSize(last.right() + 1 + LeftMargin, buttonSize_.height() + 2 * TopMargin);
}

void ToolBar::OnLeftButtonDown(QMouseEvent* event) {
    int i = HitTest(event->position().toPoint());
    if (i < 0 || !items_[static_cast<std::size_t>(i)].enabled) return;
    pressed_ = i;
    if (frame_) frame_->SetMessageText(CommandOf(i));
    update();
}

void ToolBar::OnLeftButtonUp(QMouseEvent* event) {
    if (pressed_ < 0) return;
    int i = pressed_;
    // Cleared before the command is sent, so a handler that runs during SendCommand finds no
    // button held.
    pressed_ = -1;
    update();
    bool over = HitTest(event->position().toPoint()) == i;
    // The idle text goes back before the command runs; the other way round it would overwrite a
    // prompt set by the command's handler.
    if (frame_) frame_->SetMessageText(IdleMessageString);
    if (over && frame_) frame_->SendCommand(CommandOf(i));
}

void ToolBar::OnMouseMove(QMouseEvent*) {
    // A held button looks sunken or raised depending on the cursor, so each move during a press
    // needs a repaint.
    if (pressed_ >= 0) update();
}

void ToolBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLeftButtonDown(event);
}

void ToolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLeftButtonUp(event);
}

void ToolBar::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event); }

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    p.setPen(platform::ButtonShadow());
    p.drawLine(0, height() - 1, width(), height() - 1);
    QPoint cursor = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < ItemCount(); ++i) {
        const Item& item = items_[static_cast<std::size_t>(i)];
        if (item.command == 0) continue;
        QRect r = ItemRect(i);
        bool down = pressed_ == i && r.contains(cursor);
        // While the bar is hidden the cursor says nothing about it, so the held button is drawn
        // sunken regardless.
        if (pressed_ == i && !isVisible()) down = true;
        p.fillRect(r, face);
        const QColor highlight = platform::ButtonHighlight();
        const QColor shadow = platform::ButtonShadow();
        p.setPen(Qt::black);
        // drawRect's outline reaches one pixel beyond the given width and height, hence the -1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Swapping the two colours makes the same bevel look pressed in.
        platform::DrawBevel(p, r.adjusted(1, 1, -2, -2), down ? shadow : highlight, down ? highlight : shadow);
        if (strip_.IsNull() || item.image < 0) continue;
        QRect source(item.image * imageSize_.width(), 0, imageSize_.width(), imageSize_.height());
        // The whole image must lie in the strip: image 2 at 16 pixels covers columns 32 to 47 and
        // needs a strip at least 48 wide. Otherwise the button stays blank.
        if (source.right() >= strip_.Width()) continue;
        QImage picture = strip_.Image().copy(source);
        if (!item.enabled) {
            QImage grey = picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
            picture = grey;
        }
        // Centres the image: 3 pixels in from the left and top at the default sizes. A held
        // button's image moves one pixel right and down with its face.
        QPoint at(r.x() + (r.width() - imageSize_.width()) / 2, r.y() + (r.height() - imageSize_.height()) / 2);
        if (down) at += QPoint(1, 1);
        p.drawImage(at, picture);
    }
}

std::string ToolBar::TipText(int command) const {
    constexpr std::size_t Longest = 31;
    // The menu text wins over the string table: "&Print...\tCtrl+P" gives "Print".
    if (frame_ != nullptr && frame_->HasMenuItem(command)) {
        std::string text = frame_->MenuItemText(command);
        if (std::size_t cut = text.find("..."); cut != std::string::npos) text.resize(cut);
        if (std::size_t cut = text.find('\t'); cut != std::string::npos) text.resize(cut);
        std::string name;
        for (char c : text)
            if (c != '&') name += c;
        return name.substr(0, Longest);
    }
    if (res::HasString(command)) {
        std::string text = res::LoadString(command).substr(0, 63);
        std::string name;
        if (std::size_t open = text.find('('); open != std::string::npos) {
            // With no closing bracket the name runs to the end of the text.
            std::size_t close = text.find(')', open + 1);
            name = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        } else {
            name = text.substr(0, text.find(' '));
        }
        return name.substr(0, Longest);
    }
    return "Not Defined";
}

bool ToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Disabled buttons get tips too, since HitTest does not look at the enabled flag. With
        // standard tips off, each point counts as no button.
        const int index = standardTips_ ? HitTest(help->pos()) : -1;
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the button's rectangle lets Qt hide the tip once the cursor leaves that
            // button.
            QToolTip::showText(help->globalPos(), QString::fromStdString(TipText(CommandOf(index))), this,
                               ItemRect(index));
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace fw
