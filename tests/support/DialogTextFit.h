// The texts of a dialog template's controls measured against their boxes with the controls' own fonts and style.
#pragma once

#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/Resources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <string>
#include <vector>

namespace testsupport {

// A control's text as drawn: mnemonic marks removed ("&&" is one '&').
inline QString DrawnText(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Widest word of a text, in the metrics given.
inline int WidestWord(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// One line for each text of the template's controls that does not fit its box, as
// "<template> '<text>': <what>". Push buttons, check boxes and radio buttons: the text on one
// line within the part of the control the style draws text in, and the font's height within
// the control; static texts: each word within the width and the wrapped text within the
// height; group boxes: the title within the box, and no control of the box on its title or
// frame.
inline std::vector<std::string> TextsThatDoNotFit(const res::DialogTemplate& t) {
    std::vector<std::string> faults;
    platform::DialogWindow window(t, nullptr);
    window.ensurePolished();
    platform::ControlPanel& panel = window.panel();
    auto fault = [&](const QString& text, const std::string& what) {
        faults.push_back(std::to_string(t.id) + " '" + text.toStdString() + "': " + what);
    };
    auto px = [](int n) { return std::to_string(n) + " px"; };
    const QList<QWidget*> widgets = panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : widgets) {
        w->ensurePolished();
        const QFontMetrics fm(w->font());
        auto* button = qobject_cast<QAbstractButton*>(w);
        // An owner-drawn button draws no text.
        if (button && !qobject_cast<QPushButton*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))
            continue;
        if (button) {
            const QString text = DrawnText(button->text());
            if (text.isEmpty()) continue;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            QStyle::SubElement element = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
            if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
            const QRect room = button->style()->subElementRect(element, &opt, button);
            const int needed = fm.horizontalAdvance(text);
            if (needed > room.width()) fault(text, "needs " + px(needed) + ", has " + px(room.width()));
            if (fm.height() > button->height()) fault(text, "is " + px(fm.height()) + " high, the control " + px(button->height()));
            if (!panel.rect().contains(button->geometry()))
                fault(text, "reaches outside the window");
            // A check box's or radio button's text starts after its mark and must end clear of
            // the window's edge.
            const int textRight = button->x() + room.left() + needed;
            if (element != QStyle::SE_PushButtonContents && textRight > panel.width() - 3)
                fault(text, "ends " + px(panel.width() - textRight) + " from the window's edge");
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty()) continue;
            const QRect room = label->contentsRect();
            const int widest = WidestWord(fm, text);
            if (widest > room.width()) fault(text, "has a word of " + px(widest) + " in " + px(room.width()));
            // On one line, the text's own ink must be within the box (a box as high as its capitals
            // holds a text without descenders); on several, each line's full height.
            const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
            const bool oneLine = fm.horizontalAdvance(text) <= room.width();
            const int inkBottom = fm.ascent() + fm.tightBoundingRect(text).bottom() + 1;
            if (oneLine ? inkBottom > room.height() : wrapped.height() > room.height())
                fault(text, "is " + px(oneLine ? inkBottom : wrapped.height()) + " high in " + px(room.height()));
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            const QString text = box->title();
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = text;
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
            if (!text.isEmpty() && !box->rect().contains(title)) fault(text, "has its title outside the box");
            const QRect contents = box->contentsRect().translated(box->pos());
            const int titleBottom = box->pos().y() + std::max(title.bottom() + 1, fm.height() / 2 + 1);
            for (QWidget* other : widgets) {
                if (other == box || other->isHidden()) continue;
                const QRect g = other->geometry();
                if (!box->geometry().contains(g)) continue;
                QString name = other->property("text").toString();
                if (g.top() < titleBottom || !contents.contains(g))
                    fault(DrawnText(name), "lies on the frame or title of group box '" + text.toStdString() + "'");
            }
        }
    }
    return faults;
}

}  // namespace testsupport
