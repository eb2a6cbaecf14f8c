// Dialogs: the window from the template, the command map with OK and Cancel, drawing and data exchange.
#include "framework/Dialog.h"

#include "framework/Application.h"
#include "framework/Commands.h"
#include "framework/FrameWindow.h"

#include <QCoreApplication>
#include <QTimer>

namespace fw {

// Ties a dialog's window to its virtual handlers, from creation to teardown. DoModal and Create
// both build the window through makeWindow, whose callbacks turn panel events into RouteCommand,
// OnDrawItem, OnMeasureItem and OnPaint. A null window_ means no window exists, and the methods
// that need one then do nothing or return a fallback. The shared flag alive_ lets callbacks and
// queued commands that outlast the dialog notice that it is gone before they touch it.
Dialog::Dialog(int templateId, QWidget* owner)
    : templateId_(templateId), owner_(owner), alive_(std::make_shared<bool>(true)) {
    // The lambdas call virtual methods when a command arrives, so overrides in derived classes run
    // although registration happens during base construction.
    AddCommands({
        {IdOk, IdOk, [this](int) { OnOK(); }},
        {IdCancel, IdCancel, [this](int) { OnCancel(); }},
    });
}

namespace {

// Cuts a window off from its dialog and deletes it once the events in hand are done (it may be
// in one of its own event handlers now).
void DiscardWindow(platform::DialogWindow* w) {
    // The callbacks hold the dialog's pointer, and the window lives on until deleteLater takes
    // effect, so they are cut first.
    w->setDestroyCallback(nullptr);
    w->panel().setCommandCallback(nullptr);
    w->panel().setDrawItemCallback(nullptr);
    w->panel().setMeasureItemCallback(nullptr);
    w->panel().setPaintCallback(nullptr);
    w->hide();
    w->deleteLater();
}

}  // namespace

// The flag drops before the window goes, so a command still queued by PostCommand finds it false
// or expired. OnDestroy is not called here.
Dialog::~Dialog() {
    *alive_ = false;
    if (window_) DiscardWindow(window_.release());
}

QWidget* Dialog::Owner() const {
    if (owner_) return owner_;
    if (Application* app = Application::Instance()) return app->MainFrame();
    return nullptr;
}

bool Dialog::makeWindow(QWidget* owner) {
    const res::DialogTemplate* t = res::FindDialog(templateId_);
    if (!t) return false;
    if (owner) owner_ = owner;
    window_ = std::make_unique<platform::DialogWindow>(*t, Owner());
    platform::ControlPanel& panel = window_->panel();
    std::weak_ptr<bool> alive = alive_;
    panel.setCommandCallback([this, alive](int id, Notify code) {
        if (alive.expired() || !*alive.lock()) return;
        if (RouteCommand(id, code)) return;
        // The Help key of a dialog with no help of its own opens the main window's.
        if (id == cmd::Help && code == Notify::Command)
            if (Application* app = Application::Instance())
                if (FrameWindow* frame = app->MainFrame()) frame->RouteCommand(cmd::Help, code);
    });
    panel.setDrawItemCallback([this](const platform::OwnerDrawItem& item) {
        DeviceContext dc(*item.canvas, item.canvasOrigin);
        DrawItemInfo info{item.controlId, item.itemIndex, item.itemData, item.rect, item.action,
                          item.selected, item.focused, item.disabled, &dc};
        OnDrawItem(info);
    });
    panel.setMeasureItemCallback([this](int controlId) { return OnMeasureItem(controlId); });
    panel.setPaintCallback([this](QImage& canvas, const QRect&) {
        DeviceContext dc(canvas);
        OnPaint(dc);
    });
    window_->setInitCallback([this] { OnInitDialog(); });
    // The owner may go first and take the window with it (the main frame closed while the
    // splash window is up): the dialog then lets go of the window instead of deleting it again.
    window_->setDestroyCallback([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        (void)window_.release();
        OnDestroy();
    });
    return true;
}

int Dialog::DoModal() {
    if (window_) return -1;  // already running
    if (!makeWindow(nullptr)) return -1;
    std::weak_ptr<bool> alive = alive_;
    int result = window_->runModal();
    // A handler may have deleted the dialog during the loop, or the owner may have taken the
    // window. The flag is tested before window_, because members may no longer exist.
    if (alive.expired() || !*alive.lock() || !window_) return result;
    // Otherwise deleting the window below could run OnDestroy a second time.
    window_->setDestroyCallback(nullptr);
    OnDestroy();
    window_.reset();
    return result;
}

// With a window already present this succeeds at once and ignores owner.
bool Dialog::Create(QWidget* owner) {
    if (window_) return true;
    if (!makeWindow(owner)) return false;
    window_->showModeless();
    return true;
}

void Dialog::DestroyWindow() {
    if (!window_) return;
    if (window_->isRunningModal()) {
        window_->end(IdCancel);  // DoModal releases the window when its loop returns
        return;
    }
    OnDestroy();
    DiscardWindow(window_.release());
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// A failed exchange leaves the dialog open.
void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IdOk);
}

void Dialog::OnCancel() { EndDialog(IdCancel); }

void Dialog::OnDestroy() {}

// For a modeless dialog the result is dropped.
void Dialog::EndDialog(int result) {
    if (!window_) return;
    if (window_->isRunningModal())
        window_->end(result);
    else
        DestroyWindow();
}

void Dialog::DoDataExchange(DataExchange&) {}

// True reads the controls into the dialog, false loads them from it. Returns false without a
// window or when the exchange failed.
bool Dialog::UpdateData(bool saving) {
    if (!window_) return false;
    DataExchange dx(window_->panel(), saving);
    DoDataExchange(dx);
    return !dx.Failed();
}

void Dialog::OnPaint(DeviceContext&) {}
void Dialog::OnDrawItem(DrawItemInfo&) {}

int Dialog::OnMeasureItem(int) {
    return window_ ? QFontMetrics(window_->panel().templateFont()).height() : 13;
}

Control Dialog::GetControl(int id) { return Control(Panel(), id); }

bool Dialog::SendCommand(int id, Notify code) { return RouteCommand(id, code); }

void Dialog::PostCommand(int id) {
    std::weak_ptr<bool> alive = alive_;
    if (Application* app = Application::Instance()) app->NoteActivity();
    // Qt drops the queued call if its context object is destroyed first. Without a window the
    // application object serves, and the flag alone guards the dialog.
    QObject* context = window_ ? static_cast<QObject*>(window_.get()) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [this, alive, id] {
        if (!alive.expired() && *alive.lock()) RouteCommand(id, Notify::Command);
    });
}

void Dialog::CenterWindow() {
    if (window_) window_->centerOverOwner();
}

void Dialog::Invalidate() {
    if (window_) window_->panel().update();
}

void Dialog::UpdateWindow() {
    if (window_) window_->panel().repaint();
}

void Dialog::SetBackgroundColor(const QColor& colour) {
    if (window_) window_->panel().setBackgroundColor(colour);
}

}  // namespace fw
