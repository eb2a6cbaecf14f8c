// The frame's status bar: a row of text panes, the first of them the prompt line.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace fw {

class FrameWindow;

enum PaneStyle : unsigned {
    PaneNormal = 0,
    PaneStretch = 1u << 0,   // takes the width the other panes leave
    PaneNoBorders = 1u << 1,
};

// Panes are drawn in the dialog font (TemplateFont "MS Sans Serif" 8); a text too long for
// its pane is cut with an ellipsis.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(FrameWindow* frame);
    ~StatusBar() override;

    // Makes count text panes (empty, 100 pixels wide, normal style); false for count < 1.
    bool SetPanes(int count);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    // Style and width in pixels of a pane; out-of-range indexes are ignored.
    void SetPaneInfo(int index, unsigned style, int width);
    unsigned GetPaneStyle(int index) const;
    int GetPaneWidth(int index) const;
    void SetPaneText(int index, std::string_view text);
    std::string GetPaneText(int index) const;
    // A pane's rectangle in the bar's client coordinates, as laid out at the bar's width.
    QRect PaneRect(int index) const;
    // The text as the pane shows it: whole when it fits, else cut and ended with "…".
    std::string ShownPaneText(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect(int index) const;
    QString shownText(int index) const;
    struct Pane {
        std::string text;
        unsigned style = PaneNormal;
        int width = 100;
    };
    std::vector<Pane> panes_;
};

}  // namespace fw
