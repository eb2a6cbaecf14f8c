// What a screen reader finds of the toolbar: a tool bar whose buttons are named by their tips.
#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace fw {

class ToolBar;

// The toolbar draws its buttons itself; this interface gives each item a child of its own: a
// push button named by the bar's TipText (disabled when the button is, pressed by the press
// action as a click would) or a separator.
class ToolBarAccessible : public QAccessibleWidget {
public:
    explicit ToolBarAccessible(ToolBar* bar);
    ~ToolBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    ToolBar* bar() const;

    // Makes every toolbar (derived bars included) answer through this interface; once a process.
    static void Install();

private:
    mutable std::vector<QAccessible::Id> children_;  // 0 until a child was asked for
};

}  // namespace fw
