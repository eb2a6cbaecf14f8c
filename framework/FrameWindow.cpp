// The frame: its window style, menu, accelerators, bars, prompt line and the routing of commands.
#include "framework/FrameWindow.h"

#include "framework/Application.h"
#include "framework/Commands.h"
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"
#include "framework/View.h"
#include "platform/Text.h"
#include "platform/windowing/ControlPanel.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/WindowHints.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>

namespace fw {

namespace {

// The key of an accelerator name; 0 when unknown.
int KeyOfName(const std::string& name) {
    // Built once, on the first call. RETURN and ENTER give the same key because
    // TranslateAccelerator also turns the keypad's Enter into Return before comparing.
    static const std::map<std::string, int> names = {
        {"RETURN", Qt::Key_Return}, {"ENTER", Qt::Key_Return}, {"HOME", Qt::Key_Home},
        {"END", Qt::Key_End},       {"PGDN", Qt::Key_PageDown}, {"PGUP", Qt::Key_PageUp},
        {"INS", Qt::Key_Insert},    {"DEL", Qt::Key_Delete},    {"BACKSPACE", Qt::Key_Backspace},
        {"ESCAPE", Qt::Key_Escape}, {"TAB", Qt::Key_Tab},       {"SPACE", Qt::Key_Space},
        {"UP", Qt::Key_Up},         {"DOWN", Qt::Key_Down},     {"LEFT", Qt::Key_Left},
        {"RIGHT", Qt::Key_Right},
    };
    // The names in the table are upper case, so the lookup ignores the case used in the
    // accelerator table.
    const std::string upper = platform::UpperAscii(name);
    if (auto it = names.find(upper); it != names.end()) return it->second;
    // At least two characters are required, so a plain "F" falls through to the single-letter case
    // below.
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        for (std::size_t i = 1; i < upper.size(); ++i) {
            // One character that is not a digit rejects the whole name: "F1X" gives 0, not F1.
            if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return 0;
            n = n * 10 + (upper[i] - '0');
        }
        // "F12" builds n as 1, then 12, and gives Key_F1 + 11. "F0" and "F25" are out of range and
        // give 0.
        if (n >= 1 && n <= 24) return Qt::Key_F1 + (n - 1);
        return 0;
    }
    if (upper.size() == 1) {
        char c = upper[0];
        // Qt numbers its letter and digit keys consecutively, so an offset is enough: "C" gives
        // Key_A + 2.
        if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
        if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
    }
    return 0;
}

// Opens the application's help file as asked.
void ShowApplicationHelp(platform::HelpRequestKind kind) {
    if (Application* app = Application::Instance()) platform::ShowHelp(app->HelpFilePath(), kind);
}

}  // namespace

// Builds the client widget whose vertical layout holds tool bar, view and status bar.
// SetActiveView, SetToolBar, SetStatusBar and RecalcLayout all rely on this central widget and its
// QVBoxLayout being there from the start.
FrameWindow::FrameWindow() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    // With no margins or spacing, the client height is exactly the frame height less the bars,
    // which is what ClientAreaSize and SizeClientTo calculate with.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);
    // Each entry covers a range from a first to a last command id. Exit takes the same path as the
    // close box, through OnClose. The pane commands have an empty handler, so the frame does
    // nothing for them.
    AddCommands({
        {cmd::AppExit, cmd::AppExit, [this](int) { OnClose(); }},
        {cmd::HelpContents, cmd::HelpContents, [](int) { ShowApplicationHelp(platform::HelpRequestKind::Contents); }},
        {cmd::HelpOnHelp, cmd::HelpOnHelp, [](int) { ShowApplicationHelp(platform::HelpRequestKind::HelpOnHelp); }},
        {cmd::Help, cmd::Help, [](int) { ShowApplicationHelp(platform::HelpRequestKind::Contents); }},
        {cmd::NextPane, cmd::PreviousPane, [](int) {}},
    });
}

FrameWindow::~FrameWindow() = default;

// Sets the frame up from the resources sharing one id. PreCreateWindow runs first so that a
// derived class can change style_ before the window flags are made from it; OnCreate runs last and
// finds the menu, accelerators and title in place. A result of -1 from OnCreate makes the load
// fail.
bool FrameWindow::LoadFrame(int resourceId) {
    resourceId_ = resourceId;
    PreCreateWindow(style_);
    // CustomizeWindowHint turns off the default title bar hints, so a minimize or maximize button
    // is requested only when the style asks for it below.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (style_.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (style_.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (const res::Menu* menu = res::FindMenu(resourceId)) buildMenu(*menu);
    accelerators_ = res::FindAccelerators(resourceId);
    std::string title = res::LoadString(resourceId);
    // Only the first line of the string is the window title: "Editor\nDoc" gives "Editor". Without
    // a line break, find returns npos and the whole string is kept.
    title = title.substr(0, title.find('\n'));
    setWindowTitle(QString::fromStdString(title));
    return OnCreate() != -1;
}

void FrameWindow::PreCreateWindow(FrameStyle&) {}
int FrameWindow::OnCreate() { return 0; }

// The application's main frame leaves closing to the application; another frame is only hidden and
// keeps its state.
void FrameWindow::OnClose() {
    if (Application* app = Application::Instance(); app && app->MainFrame() == this)
        app->CloseMainFrame();
    else
        hide();
}

// Fills the menu bar and records actions by command id in actions_, which the menu item methods
// below search. An item that is not recorded there cannot be checked, enabled or chosen by id.
void FrameWindow::buildMenu(const res::Menu& menu) {
    // A std::function, so that the lambda can call itself for submenus. It is captured by
    // reference and used only during this call; the slots connected inside capture what they need
    // by value, since they run later.
    std::function<void(QMenu*, const std::vector<res::MenuItem>&)> fill =
        [&](QMenu* target, const std::vector<res::MenuItem>& items) {
            for (const res::MenuItem& item : items) {
                if (!item.items.empty()) {
                    QMenu* sub = target->addMenu(QString::fromStdString(item.text));
                    fill(sub, item.items);
                    continue;
                }
                // An item with neither command nor text stands for a separator. Submenus were
                // dealt with above, so a popup without text is not mistaken for one.
                if (item.command == 0 && item.text.empty()) {
                    target->addSeparator();
                    continue;
                }
                QAction* action = target->addAction(QString::fromStdString(item.text));
                const int id = item.command;
                if (item.flags & res::MenuChecked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                if (item.flags & res::MenuGrayed) action->setEnabled(false);
                // hovered reads the id back from here to find the prompt.
                action->setData(id);
                // Qt has already flipped a checkable action when triggered arrives, so the handler
                // flips it back before sending the command. setChecked does not emit triggered, so
                // this does not loop.
                connect(action, &QAction::triggered, this, [this, action, id](bool) {
                    // A check mark changes only when the program says so.
                    if (action->isCheckable()) action->setChecked(!action->isChecked());
                    SendCommand(id);
                });
                // When a command appears in several popups, the first item met is the one that can
                // be reached by id.
                if (id != 0 && !actions_.count(id)) actions_[id] = action;
            }
            connect(target, &QMenu::hovered, this, [this](QAction* a) { hovered(a); });
            // While a menu is open, PreTranslateMessage leaves the keys to it.
            connect(target, &QMenu::aboutToShow, this, [this] { menuOpen_ = true; });
            connect(target, &QMenu::aboutToHide, this, [this] {
                menuOpen_ = false;
                // Replaces the prompt of the last item pointed at with the idle message.
                SetMessageText(IdleMessageString);
            });
        };
    for (const res::MenuItem& popup : menu.items) {
        // A top-level entry without items acts as a command directly on the menu bar. Unlike items
        // in popups, it replaces an action already recorded for the same id.
        if (popup.items.empty()) {
            QAction* action = menuBar()->addAction(QString::fromStdString(popup.text));
            const int id = popup.command;
            connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
            if (id != 0) actions_[id] = action;
            continue;
        }
        QMenu* m = menuBar()->addMenu(QString::fromStdString(popup.text));
        fill(m, popup.items);
    }
}

void FrameWindow::hovered(QAction* action) {
    if (!action) return;
    int id = action->data().toInt();
    // Submenu titles and items without a command have no prompt, so the message is cleared instead
    // of keeping the previous item's.
    if (id == 0 || action->menu())
        SetMessageText(std::string_view());
    else
        SetMessageText(id);
}

// Puts the view between the bars. The view it replaces leaves the layout but is not deleted here.
void FrameWindow::SetActiveView(View* view) {
    if (view_ == view) return;
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    if (view_) layout->removeWidget(view_);
    view_ = view;
    if (view_) {
        view_->setParent(centralWidget());
        // The tool bar, if present, holds position 0. Inserting by position keeps the view above a
        // status bar added earlier, and its stretch of 1 gives it the height the bars leave.
        int at = toolBar_ ? 1 : 0;
        layout->insertWidget(at, view_, 1);
        view_->show();
        nameContainers();
    }
}

void FrameWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Keeps the accessible names in step with later title changes; SetActiveView covers a view
    // that arrives after the title.
    if (event->type() == QEvent::WindowTitleChange) nameContainers();
}

void FrameWindow::nameContainers() {
    const QString caption = windowTitle();
    centralWidget()->setAccessibleName(caption);
    if (!view_) return;
    view_->setAccessibleName(caption);
    // Direct children only: panels nested deeper keep their own names.
    for (auto* form : view_->findChildren<platform::ControlPanel*>(Qt::FindDirectChildrenOnly)) form->setAccessibleName(caption);
}

// Takes over the bar and deletes the previous one; null just removes it. Position 0 keeps it on
// top whatever was added before.
void FrameWindow::SetToolBar(ToolBar* bar) {
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    if (toolBar_) {
        layout->removeWidget(toolBar_);
        delete toolBar_;
    }
    toolBar_ = bar;
    if (bar) {
        bar->setParent(centralWidget());
        layout->insertWidget(0, bar, 0);
        bar->show();
    }
}

// Takes over the bar and deletes the previous one; null just removes it.
void FrameWindow::SetStatusBar(StatusBar* bar) {
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    if (statusBar_) {
        layout->removeWidget(statusBar_);
        delete statusBar_;
    }
    statusBar_ = bar;
    if (bar) {
        bar->setParent(centralWidget());
        layout->addWidget(bar, 0);
        bar->show();
        // A message set before the bar existed was kept in messageText_ and is shown now.
        if (bar->PaneCount() > 0 && !messageText_.empty()) bar->SetPaneText(0, messageText_);
    }
}

void FrameWindow::RecalcLayout() {
    if (QLayout* layout = centralWidget()->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

int FrameWindow::barsHeight() const {
    int h = 0;
    // isHidden is false for a menu bar that merely awaits its frame's first show, so it is counted
    // then too. Its size hint is used because it may not have been laid out yet.
    if (menuBar() && !menuBar()->isHidden()) h += menuBar()->sizeHint().height();
    if (toolBar_) h += toolBar_->height();
    if (statusBar_) h += statusBar_->height();
    return h;
}

QSize FrameWindow::ClientAreaSize() const {
    // From the frame's own size: the layout places the view only once the frame is shown.
    return QSize(width(), std::max(0, height() - barsHeight()));
}

// Sizes the frame around the wanted client area: 400 by 300 with bars 50 high makes a frame of 400
// by 350. Without a sizing border that size is also fixed.
void FrameWindow::SizeClientTo(QSize clientSize) {
    QSize total(clientSize.width(), clientSize.height() + barsHeight());
    if (!style_.sizingBorder) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedSize(total);
    } else {
        resize(total);
    }
    // Before the frame is shown the layout has not placed the view, so it gets its size directly.
    if (view_) view_->resize(clientSize);
    if (isVisible()) RecalcLayout();
}

void FrameWindow::CenterOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize outer = frameGeometry().size();
    // move sets the corner of the outer frame, so the size used includes the title bar and
    // borders. With the centre at (959, 519) and an outer size of 400 by 300, the corner goes to
    // (759, 369).
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void FrameWindow::SetMessageText(int commandId) {
    std::string text = res::LoadString(commandId);
    // A prompt may carry a short name after a line break; only the prompt is shown.
    text = text.substr(0, text.find('\n'));
    SetMessageText(text);
}

void FrameWindow::SetMessageText(std::string_view text) {
    // Kept even without a status bar, for GetMessageText and for a bar set later.
    messageText_ = std::string(text);
    if (statusBar_ && statusBar_->PaneCount() > 0) statusBar_->SetPaneText(0, text);
}

std::string FrameWindow::GetMessageText() const {
    if (statusBar_ && statusBar_->PaneCount() > 0) return statusBar_->GetPaneText(0);
    return messageText_;
}

bool FrameWindow::HasMenuItem(int commandId) const { return actions_.count(commandId) != 0; }

std::string FrameWindow::MenuItemText(int commandId) const {
    auto it = actions_.find(commandId);
    return it == actions_.end() ? std::string() : it->second->text().toStdString();
}

void FrameWindow::CheckMenuItem(int commandId, bool checked) {
    auto it = actions_.find(commandId);
    if (it == actions_.end()) return;
    // Only a checkable action can show a mark, so this comes first. The item stays checkable when
    // unchecked, and the handler in buildMenu keeps clicks from changing it.
    it->second->setCheckable(true);
    it->second->setChecked(checked);
}

bool FrameWindow::IsMenuItemChecked(int commandId) const {
    auto it = actions_.find(commandId);
    return it != actions_.end() && it->second->isCheckable() && it->second->isChecked();
}

void FrameWindow::EnableMenuItem(int commandId, bool enabled) {
    auto it = actions_.find(commandId);
    if (it != actions_.end()) it->second->setEnabled(enabled);
}

bool FrameWindow::IsMenuItemEnabled(int commandId) const {
    auto it = actions_.find(commandId);
    return it != actions_.end() && it->second->isEnabled();
}

bool FrameWindow::SelectFirstMenu() {
    for (QAction* action : menuBar()->actions()) {
        if (!action->isVisible() || !action->isEnabled() || action->isSeparator()) continue;
        menuBar()->setActiveAction(action);
        return true;
    }
    return false;
}

// Triggers the action as a click would, through the handler from buildMenu. True means the item
// was found and enabled, not that its command was handled.
bool FrameWindow::ChooseMenuItem(int commandId) {
    auto it = actions_.find(commandId);
    if (it == actions_.end() || !it->second->isEnabled()) return false;
    it->second->trigger();
    return true;
}

// Finds the first table entry whose key and modifiers both match exactly: Ctrl+Shift+S does not
// match an entry for Ctrl+S. Keypad keys count as their ordinary counterparts.
std::optional<int> FrameWindow::TranslateAccelerator(const QKeyEvent& key) const {
    if (!accelerators_) return std::nullopt;
    int pressed = key.key();
    if (pressed == Qt::Key_Enter) pressed = Qt::Key_Return;
    Qt::KeyboardModifiers m = key.modifiers() & ~Qt::KeypadModifier;
    unsigned mods = 0;
    if (m & Qt::ShiftModifier) mods |= res::AccelShift;
    if (m & Qt::ControlModifier) mods |= res::AccelCtrl;
    if (m & Qt::AltModifier) mods |= res::AccelAlt;
    for (const res::Accelerator& a : accelerators_->entries)
        if (KeyOfName(a.key) == pressed && a.modifiers == mods) return a.command;
    return std::nullopt;
}

bool FrameWindow::SendCommand(int id, Notify code) {
    if (Application* app = Application::Instance()) app->NoteActivity();
    return RouteCommand(id, code);
}

void FrameWindow::PostCommand(int id) {
    if (Application* app = Application::Instance()) app->NoteActivity();
    // Runs once control is back in the event loop. With the frame as context, the call is dropped
    // if the frame is destroyed first.
    QTimer::singleShot(0, this, [this, id] { SendCommand(id); });
}

// Offers the command to the view, then the frame, then the application, and stops at the first
// that handles it. A view can thus override a command of the frame, such as Help.
bool FrameWindow::RouteCommand(int id, Notify code) {
    if (view_ && view_->RouteCommand(id, code)) return true;
    if (OnCommand(id, code)) return true;
    if (Application* app = Application::Instance()) return app->OnCommand(id, code);
    return false;
}

bool FrameWindow::PreTranslateMessage(const InputMessage& message) {
    if (message.kind != InputKind::KeyDown && message.kind != InputKind::SysKeyDown) return false;
    // An open menu needs the keys itself, and a disabled frame must not run commands from the
    // keyboard.
    if (menuOpen_ || !message.event || !isEnabled()) return false;
    auto* key = static_cast<QKeyEvent*>(message.event);
    // F10 alone goes to the menu bar, as Alt does.
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // If no menu can be selected, F10 goes on to the accelerator table like other keys.
    if (key->key() == Qt::Key_F10 && held == Qt::NoModifier && SelectFirstMenu()) return true;
    std::optional<int> command = TranslateAccelerator(*key);
    if (!command) return false;
    // The key counts as used once it matches an accelerator, even if nothing handles the command.
    SendCommand(*command);
    return true;
}

bool FrameWindow::OnIdleUpdate() { return toolBar_ ? toolBar_->OnIdleUpdate() : false; }

// A frame of fixed size (no sizing border) offers neither a sizing border nor maximizing.
void FrameWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only shows made by the program reach the call.
    if (!event->spontaneous()) platform::OfferFixedSizeOnly(this);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window itself, so OnClose alone decides what
    // happens.
    event->ignore();
    OnClose();
}

}  // namespace fw
