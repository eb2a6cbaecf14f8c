// Build tool: draws knot's program icon (a red reminder bow on a yellow note) at any size, as a
// PNG for the desktop's icon theme, or as an SVG of the same shapes.
//
// Usage: knot_icongen png SIZE OUTPUT.png
//        knot_icongen svg OUTPUT.svg
//
// The shapes are laid out on the 32 × 32 grid of the program's XPM icon and drawn anew at each
// size (not scaled from a bitmap), so every size is sharp.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Shape {
    enum Kind { Rect, Ellipse, Polygon, Line } kind;
    std::vector<QPointF> points;  // Rect/Ellipse: top left and bottom right; Line: two ends
    const char* fill;             // nullptr for none
    const char* stroke;           // nullptr for none
    double strokeWidth;
};

// The icon on its 32-unit grid, back to front.
std::vector<Shape> IconShapes() {
    const char* note = "#FFFFA0";
    const char* rule = "#C8C880";
    const char* red = "#E00000";
    const char* dark = "#800000";
    return {
        {Shape::Rect, {{3.5, 3.5}, {31, 31}}, "#808080", nullptr, 0},             // shadow
        {Shape::Rect, {{2.5, 2.5}, {29.5, 29.5}}, note, "#000000", 1},            // the note
        {Shape::Line, {{4.5, 20.5}, {27.5, 20.5}}, nullptr, rule, 1},             // ruled lines
        {Shape::Line, {{4.5, 23.5}, {27.5, 23.5}}, nullptr, rule, 1},
        {Shape::Polygon, {{12.5, 14}, {15.5, 14}, {10, 25}, {6.5, 25}}, red, dark, 1},   // left tail
        {Shape::Polygon, {{16.5, 14}, {19.5, 14}, {25.5, 25}, {22, 25}}, red, dark, 1},  // right tail
        {Shape::Ellipse, {{3.5, 7.5}, {14.5, 15}}, red, dark, 1},                 // left loop
        {Shape::Ellipse, {{17.5, 7.5}, {28.5, 15}}, red, dark, 1},                // right loop
        {Shape::Ellipse, {{6.5, 10}, {11.5, 12.5}}, note, dark, 1},               // the loops' holes
        {Shape::Ellipse, {{20.5, 10}, {25.5, 12.5}}, note, dark, 1},
        {Shape::Rect, {{13, 8}, {19, 15}}, red, dark, 1},                         // the knot
        {Shape::Line, {{6.5, 9}, {8.5, 8.5}}, nullptr, "#FFFFFF", 1},             // highlights
        {Shape::Line, {{15.5, 9.5}, {15.5, 12.5}}, nullptr, "#FFFFFF", 1},
        {Shape::Line, {{21.5, 8.5}, {23.5, 8.5}}, nullptr, "#FFFFFF", 1},
    };
}

void Draw(QPainter& painter, const Shape& shape) {
    painter.setBrush(shape.fill ? QBrush(QColor(shape.fill)) : QBrush(Qt::NoBrush));
    if (shape.stroke) {
        QPen pen{QColor(shape.stroke)};
        pen.setWidthF(shape.strokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    switch (shape.kind) {
    case Shape::Rect: painter.drawRect(QRectF(shape.points[0], shape.points[1])); break;
    case Shape::Ellipse: painter.drawEllipse(QRectF(shape.points[0], shape.points[1])); break;
    case Shape::Polygon: painter.drawPolygon(QPolygonF(QList<QPointF>(shape.points.begin(), shape.points.end()))); break;
    case Shape::Line: painter.drawLine(shape.points[0], shape.points[1]); break;
    }
}

bool WritePng(int size, const char* path) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    for (const Shape& shape : IconShapes()) Draw(painter, shape);
    painter.end();
    return image.save(QString::fromLocal8Bit(path), "PNG");
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string SvgText() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const Shape& s : IconShapes()) {
        std::string paint = std::string(" fill=\"") + (s.fill ? s.fill : "none") + "\"";
        if (s.stroke) paint += std::string(" stroke=\"") + s.stroke + "\" stroke-width=\"" + Number(s.strokeWidth) + "\"";
        const QPointF a = s.points[0];
        const QPointF b = s.points.size() > 1 ? s.points[1] : a;
        switch (s.kind) {
        case Shape::Rect:
            out += "  <rect x=\"" + Number(a.x()) + "\" y=\"" + Number(a.y()) + "\" width=\"" + Number(b.x() - a.x()) +
                   "\" height=\"" + Number(b.y() - a.y()) + "\"" + paint + "/>\n";
            break;
        case Shape::Ellipse:
            out += "  <ellipse cx=\"" + Number((a.x() + b.x()) / 2) + "\" cy=\"" + Number((a.y() + b.y()) / 2) + "\" rx=\"" +
                   Number((b.x() - a.x()) / 2) + "\" ry=\"" + Number((b.y() - a.y()) / 2) + "\"" + paint + "/>\n";
            break;
        case Shape::Polygon: {
            std::string points;
            for (const QPointF& p : s.points) points += (points.empty() ? "" : " ") + Number(p.x()) + "," + Number(p.y());
            out += "  <polygon points=\"" + points + "\"" + paint + "/>\n";
            break;
        }
        case Shape::Line:
            out += "  <line x1=\"" + Number(a.x()) + "\" y1=\"" + Number(a.y()) + "\" x2=\"" + Number(b.x()) + "\" y2=\"" +
                   Number(b.y()) + "\"" + paint + "/>\n";
            break;
        }
    }
    return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "png" && argc == 4) {
        const int size = std::atoi(argv[2]);
        if (size < 8 || size > 1024) {
            std::cerr << "knot_icongen: size out of range: " << argv[2] << "\n";
            return 2;
        }
        if (!WritePng(size, argv[3])) {
            std::cerr << "knot_icongen: can not write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (mode == "svg" && argc == 3) {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << SvgText();
        if (!out.flush()) {
            std::cerr << "knot_icongen: can not write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "usage: knot_icongen png SIZE OUTPUT.png | knot_icongen svg OUTPUT.svg\n";
    return 2;
}
