// The tooltip toolbar: its [ToolTips] settings, the tip font, the idle-driven tip and prompt, and where a tip goes.
#include "ui/CToolTipBar.h"

#include "core/Settings.h"
#include "framework/Commands.h"
#include "framework/DeviceContext.h"
#include "framework/FrameWindow.h"
#include "platform/Clock.h"
#include "platform/windowing/CursorImage.h"
#include "platform/windowing/DialogUnits.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace knot {
namespace {

constexpr const char* TipClassName = "KnotToolTip";
// The face of the tip font unless the system font's face is kept.
constexpr const char* TipFace = "MS Sans Serif";

}  // namespace

CToolTipBar::CToolTipBar(fw::FrameWindow* frame) : fw::ToolBar(frame), tipClass_(TipClassName) {
    // The bar shows tips of its own.
    SetStandardTips(false);
    LoadTipSettings();
    CreateTipFont();
    if (frame) frame->installEventFilter(this);
}

CToolTipBar::~CToolTipBar() {
    SaveTipSettings();
    delete tipWindow_.data();
}

// Values outside their ranges have a defined meaning: FlyBy, Tips, Display and SystemFont are
// on when not 0; Wait is held to 0..65535 milliseconds; a BoxStyle other than 0, 1 and 2 is
// kept (and written back) but draws as 0.
void CToolTipBar::LoadTipSettings() {
    flyBy_ = settings::FlyBy.Number() != 0;
    tips_ = settings::Tips.Number() != 0;
    boxStyle_ = settings::BoxStyle.Number();
    wait_ = static_cast<std::uint16_t>(std::clamp(settings::Wait.Number(), 0, 65535));
    display_ = settings::Display.Number() != 0;
    systemFont_ = settings::SystemFont.Number() != 0;
}

void CToolTipBar::SaveTipSettings() const {
    settings::FlyBy.Write(flyBy_ ? 1 : 0);
    settings::Tips.Write(tips_ ? 1 : 0);
    settings::BoxStyle.Write(boxStyle_);
    settings::Wait.Write(static_cast<int>(wait_));
    settings::Display.Write(display_ ? 1 : 0);
    settings::SystemFont.Write(systemFont_ ? 1 : 0);
}

// The system font two pixels smaller, of normal weight, in the tip face unless SystemFont is
// set. A face this desktop does not have leaves the bar without a tip font.
void CToolTipBar::CreateTipFont() {
    QFont font = fw::SystemFont();
    const int height = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    font.setPixelSize(std::max(1, height - 2));
    font.setWeight(QFont::Normal);
    if (!systemFont_) font.setFamily(QString::fromStdString(platform::MappedFontFamily(TipFace)));
    if (!QFontDatabase::hasFamily(font.family())) {
        tipFont_.reset();
        return;
    }
    tipFont_ = font;
}

// The tip window on screen, if any, is closed at the next turn of the event loop and forgotten now.
void CToolTipBar::postCloseTip() {
    if (CTipWnd* tip = tipWindow_.data()) {
        QPointer<CTipWnd> target(tip);
        QTimer::singleShot(0, tip, [target] {
            if (target) target->close();
        });
    }
    tipWindow_.clear();
}

void CToolTipBar::HideTip(bool forget) {
    if (shown_) {
        if (fw::FrameWindow* frame = Frame()) frame->SetMessageText(fw::IdleMessageString);
        shown_ = false;
        postCloseTip();
    }
    if (forget) currentId_ = 0;
    waitStart_ = 0;
}

bool CToolTipBar::CheckTip() {
    fw::FrameWindow* frame = Frame();
    QWidget* main = frame ? static_cast<QWidget*>(frame) : window();

    // 1. Nothing while the program is not the user's: a disabled or minimised main window (a
    //    modal dialog or an open menu counts as disabling it), a hidden bar, both features
    //    off, the left button held on the bar, or another program's window active.
    const bool mainDisabled = !main->isEnabled() || QApplication::activeModalWidget() != nullptr ||
                              QApplication::activePopupWidget() != nullptr;
    if (mainDisabled || main->isMinimized() || !isVisible() || (!flyBy_ && !tips_) || buttonHeld_ ||
        QApplication::activeWindow() == nullptr) {
        HideTip(true);
        return false;
    }
    // 2. The cursor outside the bar's window rectangle.
    const QPoint cursor = QCursor::pos();
    const QPoint local = mapFromGlobal(cursor);
    if (!rect().contains(local)) {
        HideTip(true);
        return false;
    }
    // 3. A gap or a separator: the tip goes, but the next button's comes at once.
    const int index = HitTest(local);
    if (index < 0) {
        HideTip(false);
        if (currentId_ != 0) currentId_ = -1;
        return false;
    }
    // 4. Another window over the bar at that point.
    const int id = CommandOf(index);
    if (QApplication::widgetAt(cursor) != this) {
        HideTip(true);
        return false;
    }
    // 5. The tip of this button is up already.
    if (currentId_ == id) {
        waitStart_ = 0;
        return false;
    }
    // 6. Another button's tip or prompt was up: replace it without a new wait. A start of the
    //    wait at the tiny tick value Wait makes the wait count as long over.
    std::uint32_t now = platform::TickCount();
    if (currentId_ != 0) {
        HideTip(true);
        now = wait_;
    }
    // 7. Start the wait.
    if (waitStart_ == 0) {
        waitStart_ = now;
        return true;
    }
    // 8. Waiting (unsigned arithmetic keeps the difference right when the tick count wraps).
    if (tips_ && now - waitStart_ <= wait_) return true;

    // 9. Show the prompt, then the tip.
    if (flyBy_ && frame) frame->SetMessageText(id);
    currentId_ = id;
    waitStart_ = 0;
    shown_ = true;
    postCloseTip();
    if (!tips_) return false;

    // 10., 11. The tip with the button's name.
    auto* tip = new CTipWnd(tipClass_, window());
    tip->SetText(TipText(id));
    tip->SetTipFont(tipFont_ ? &*tipFont_ : nullptr);
    const QRect item = ItemRect(index);
    const QRect onScreen(mapToGlobal(item.topLeft()), item.size());
    if (tip->ShowTip(TipPlacement(onScreen), boxStyle_))
        tipWindow_ = tip;
    else
        delete tip;  // no tip, the prompt stays
    return true;
}

QPoint CToolTipBar::PlaceTip(QPoint cursor, const platform::CursorExtent& cursorExtent, const QRect& itemRect,
                             const QRect& screen, int tipFontHeight, int boxStyle, bool systemFontFace) {
    QPoint at(cursor.x(), cursor.y() + cursorExtent.visibleBelow);
    if (at.y() + cursorExtent.height > screen.bottom() + 1) {
        int y = itemRect.top() - (tipFontHeight + 5);
        if (CTipWnd::EffectiveStyle(boxStyle) == TipBoxPanel) y -= 5;
        if (systemFontFace) y -= 2;
        at.setY(y);
    }
    return at;
}

QPoint CToolTipBar::TipPlacement(const QRect& itemRect) const {
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // Without a tip font the tip is drawn in the system font, whose height counts then.
    const int fontHeight = QFontMetrics(tipFont_ ? *tipFont_ : fw::SystemFont()).height();
    return PlaceTip(cursor, platform::CurrentCursorExtent(), itemRect, area, fontHeight, boxStyle_, systemFont_);
}

void CToolTipBar::OnLeftButtonDown(QMouseEvent* event) {
    HideTip(true);
    buttonHeld_ = true;
    fw::ToolBar::OnLeftButtonDown(event);
}

void CToolTipBar::OnLeftButtonUp(QMouseEvent* event) {
    buttonHeld_ = false;
    fw::ToolBar::OnLeftButtonUp(event);
}

// The tip goes at once when the main window is deactivated, minimised or hidden, without
// waiting for the next idle pass.
bool CToolTipBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame()) {
        switch (event->type()) {
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            HideTip(true);
            break;
        case QEvent::WindowStateChange:
            if (Frame()->isMinimized()) HideTip(true);
            break;
        default:
            break;
        }
    }
    return fw::ToolBar::eventFilter(watched, event);
}

}  // namespace knot
