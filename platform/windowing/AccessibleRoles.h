// Roles a screen reader is told for widgets that are no standard control: a drawn line is a
// separator, the frame's status line a status bar.
#pragma once

#include <QAccessible>

class QWidget;

namespace platform {

// From now on `widget` is presented to assistive technologies with `role` (its name is still its
// accessible name). Widgets of classes Qt knows keep their own presentation; this is for plain
// drawn widgets only.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace platform
