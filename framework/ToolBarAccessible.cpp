// The toolbar's accessible interface and one for each of its buttons and separators.
#include "framework/ToolBarAccessible.h"

#include "framework/ToolBar.h"

#include <QAccessibleActionInterface>
#include <QPointer>

namespace fw {
namespace {

// One item of the bar: a button or a separator. It has no object of its own.
class ToolBarItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ToolBarItemAccessible(ToolBar* bar, int index) : bar_(bar), index_(index) {}

    // The pointer turns null when the bar is destroyed, and the index falls past the end when the
    // bar gets fewer items, so an interface a client still holds has to pass this test before its
    // item is read.
    bool isValid() const override { return bar_ && index_ < bar_->ItemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ && bar_->window() ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || !IsButton()) return {};
        if (t == QAccessible::Name || t == QAccessible::Description)
            return QString::fromStdString(bar_->TipText(bar_->CommandOf(index_)));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = bar_->ItemRect(index_);
        // ItemRect answers in the bar's client coordinates while accessibility clients work in
        // screen ones, so the corner is mapped and the size kept.
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return IsButton() ? QAccessible::PushButton : QAccessible::Separator; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (!bar_->isVisible()) s.invisible = true;
        if (IsButton()) {
            if (!bar_->IsButtonEnabled(bar_->CommandOf(index_))) s.disabled = true;
            if (bar_->PressedIndex() == index_) s.pressed = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The action interface is the second base, so its address differs from this; without the
        // cast the untyped pointer would lead callers into the wrong base. A separator answers
        // null and so offers no action.
        if (type == QAccessible::ActionInterface && IsButton()) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        return IsButton() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && IsButton()) bar_->ClickButton(bar_->CommandOf(index_));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // CommandOf gives 0 for an index out of range as well as for a separator, so an item dropped
    // from the bar reads as a separator.
    bool IsButton() const { return bar_ && bar_->CommandOf(index_) != 0; }

    QPointer<ToolBar> bar_;
    int index_;
};

QAccessibleInterface* ToolBarFactory(const QString&, QObject* object) {
    // The cast accepts classes derived from ToolBar too; null for any other object lets Qt go on
    // to its other factories.
    if (auto* bar = qobject_cast<ToolBar*>(object)) return new ToolBarAccessible(bar);
    return nullptr;
}

}  // namespace

ToolBarAccessible::ToolBarAccessible(ToolBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

ToolBarAccessible::~ToolBarAccessible() {
    // The items have no QObject whose end would make Qt drop them, so those registered by child()
    // are deleted here by id.
    for (QAccessible::Id id : children_)
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
}

ToolBar* ToolBarAccessible::bar() const { return static_cast<ToolBar*>(widget()); }

int ToolBarAccessible::childCount() const { return bar()->ItemCount(); }

QAccessibleInterface* ToolBarAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // Only grows, filling with 0, so ids already handed out keep their index. It must come before
    // the reference below is taken, since a resize may move the ids.
    if (children_.size() < static_cast<std::size_t>(childCount())) children_.resize(childCount(), 0);
    QAccessible::Id& id = children_[index];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new ToolBarItemAccessible(bar(), index));
    return QAccessible::accessibleInterface(id);
}

int ToolBarAccessible::indexOfChild(const QAccessibleInterface* item) const {
    // Knows only the items child() has made so far; one never asked for cannot be in a caller's
    // hands.
    for (int i = 0; i < static_cast<int>(children_.size()); ++i)
        if (children_[i] != 0 && QAccessible::accessibleInterface(children_[i]) == item) return i;
    return -1;
}

QAccessibleInterface* ToolBarAccessible::childAt(int x, int y) const {
    const int index = bar()->HitTest(bar()->mapFromGlobal(QPoint(x, y)));
    return index < 0 ? nullptr : child(index);
}

void ToolBarAccessible::Install() {
    // The static's initializer runs once, so repeated calls do not install the factory again; the
    // comma expression merely gives it a value.
    static const bool installed = (QAccessible::installFactory(ToolBarFactory), true);
    (void)installed;
}

}  // namespace fw
