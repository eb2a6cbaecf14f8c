// Top-level dialogs from templates: modal runs, modeless windows, keys, closing and the test hook.
#include "platform/windowing/DialogWindow.h"

#include "platform/ProcessState.h"
#include "platform/windowing/Appearance.h"
#include "platform/windowing/WindowHints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Turns a dialog template into a top-level window around a ControlPanel. Enter, Escape and close
// requests do not close the window themselves; they reach the panel as clicks or notifications,
// and the callback set in the constructor answers IdOk and IdCancel with end(). end() stores the
// result that runModal returns once its event loop stops. The modal hook and the log of modal runs
// sit in one process-wide state, which the process-state reset empties. Init runs once, before the
// first show, whichever way the window is shown.
struct ModalState {
    ModalDialogHook hook;
    std::vector<int> shown;
};

ModalState& State() {
    static ModalState state;
    return state;
}

const ProcessStateReset modalDialogSeamReset(
    "modal dialogs", [] { State() = ModalState{}; },
    [] { return std::string(State().hook ? "hook" : "no hook") + ", " + std::to_string(State().shown.size()) + " shown"; });

}  // namespace

void SetModalDialogHook(ModalDialogHook hook) { State().hook = std::move(hook); }

// Copies the current hook before replacing it, so nested scopes restore properly when they end in
// reverse order of creation.
ScopedModalDialogHook::ScopedModalDialogHook(ModalDialogHook hook) : previous_(State().hook) {
    State().hook = std::move(hook);
}
ScopedModalDialogHook::~ScopedModalDialogHook() { State().hook = std::move(previous_); }

const std::vector<int>& ModalDialogsShown() { return State().shown; }
void ClearModalDialogLog() { State().shown.clear(); }

DialogWindow::DialogWindow(const res::DialogTemplate& t, QWidget* owner)
    : QDialog(owner), template_(t) {
    Qt::WindowFlags flags = Qt::Dialog;
    if (t.style & res::DialogCaption) {
        // CustomizeWindowHint switches off Qt's default title bar buttons, so a close box appears
        // only with DialogSysMenu.
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (t.style & res::DialogSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    setWindowFlags(flags);
    setWindowTitle(QString::fromStdString(t.caption));
    setSizeGripEnabled(false);
    panel_ = new ControlPanel(t, this);
    panel_->move(0, 0);
    setFixedSize(panel_->templateSize());
    panel_->resize(panel_->templateSize());
    // A title change sent by setWindowTitle above found panel_ still null and did nothing, so the
    // width is settled here.
    fitCaption();
    panel_->setCommandCallback([this](int id, Notify code) {
        if (code == Notify::Command && (id == IdOk || id == IdCancel)) end(id);
    });
}

DialogWindow::~DialogWindow() {
    if (onDestroy_) {
        // Moved to a local so that the callback outlives the member while it runs. The window's
        // own members still exist at this point.
        auto cb = std::move(onDestroy_);
        cb();
    }
}

void DialogWindow::runInitOnce() {
    if (initDone_) return;
    // Set before the call, so an init callback that shows the window does not run init again
    // through showEvent.
    initDone_ = true;
    if (onInit_) onInit_();
}

int DialogWindow::runModal() {
    State().shown.push_back(templateId());
    runInitOnce();
    runningModal_ = true;
    result_ = 0;
    QPointer<DialogWindow> self(this);
    // Queued before exec(), so it fires inside the dialog's own event loop. The QPointer covers a
    // dialog deleted before then.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->runningModal_) return;
        // Runs a copy, so the hook may replace or remove itself while it is running.
        ModalDialogHook hook = State().hook;
        if (hook) hook(*self);
    });
    setModal(true);
    int r = exec();
    // If the dialog was deleted during its loop, no member may be touched, so exec's own value is
    // returned.
    if (!self) return r;
    runningModal_ = false;
    return result_;
}

void DialogWindow::showModeless() {
    runInitOnce();
    setModal(false);
    show();
}

void DialogWindow::end(int result) {
    result_ = result;
    if (runningModal_) {
        done(result);
        runningModal_ = false;
    } else {
        // The object and its panel stay alive, so the dialog can be shown again and the destroy
        // callback does not run here.
        hide();
    }
}

void DialogWindow::centerOverOwner() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        centerOnScreen();
        return;
    }
    QRect frame = owner->frameGeometry();
    // An owner frame at 100,100 of 800 x 600 has its centre at 499,399, so a 300 x 200 dialog goes
    // to 349,299.
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void DialogWindow::centerOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void DialogWindow::placeAtTemplatePosition() {
    QPoint origin(0, 0);
    if (QWidget* owner = parentWidget()) origin = owner->mapToGlobal(QPoint(0, 0));
    const BaseUnits& u = panel_->baseUnits();
    // With base units 6 x 13, template position 3,10 becomes 5,16: 18/4 = 4.5 rounds up, 130/8 =
    // 16.25 rounds down.
    move(origin + QPoint(DialogXToPixels(template_.x, u), DialogYToPixels(template_.y, u)));
}

void DialogWindow::pressEnter() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus); button && isAncestorOf(button)) {
        for (int id : panel_->controlIds())
            if (panel_->control(id) == button) {
                panel_->click(id);
                return;
            }
    }
    int def = panel_->defaultButtonId();
    if (def != 0) {
        // A default button that is disabled or hidden makes Enter do nothing; IdOk is sent only
        // when the panel has no default at all.
        if (panel_->isControlEnabled(def) && panel_->isControlVisible(def)) panel_->click(def);
        return;
    }
    panel_->notify(IdOk, Notify::Command);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad arrives with KeypadModifier, so both cases count as a plain key.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            pressEnter();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            panel_->notify(IdCancel, Notify::Command);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::reject() {
    // Reached from the window system's close requests; the owner decides.
    panel_->notify(IdCancel, Notify::Command);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The event itself never closes the window; hiding it is left to end(), if the command
    // callback decides so.
    event->ignore();
    if (!isVisible()) return;
    panel_->notify(IdCancel, Notify::Command);
}

// A caption longer than the template is wide widens the window (the controls keep their places),
// so that the title bar can show it whole.
void DialogWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        fitCaption();
        // The form inside is named by the caption, as it now reads.
        if (panel_ && !windowTitle().isEmpty()) panel_->setAccessibleName(windowTitle());
    }
}

void DialogWindow::fitCaption() {
    if (!panel_ || !(template_.style & res::DialogCaption)) return;
    const QSize size = panel_->templateSize();
    // Starts from the template width, not the current one, so a shorter caption narrows the window
    // again: template 300 with a caption needing 340 gives 340, then one needing 200 gives 300.
    const QSize wanted(std::max(size.width(), CaptionWidth(windowTitle())), size.height());
    if (wanted == this->size()) return;
    setFixedSize(wanted);
    panel_->resize(wanted);
}

void DialogWindow::showEvent(QShowEvent* event) {
    // Covers a window shown by a plain show(). Spontaneous events, such as a restore from
    // minimised, skip the size hint below.
    runInitOnce();
    QDialog::showEvent(event);
    if (!event->spontaneous()) OfferFixedSizeOnly(this);
}

}  // namespace platform
