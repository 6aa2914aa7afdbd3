// The program's icon, drawn in the 64-unit square of the desktop icon at each size.
#include "app/Programicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 64 units, and the scale turns them into pixels: a factor of
    // 0.25 at size 16 and 2 at size 128. Pen widths scale too, so the 3.5 line is 0.875 pixels
    // wide at size 16.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x8b));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QPen line(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(16, 18, 32, 28));
    p.drawLine(QPointF(16, 18), QPointF(48, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    // Drawn after the lines, so the discs cover the corners where these meet.
    for (const QPointF c : {QPointF(16, 18), QPointF(48, 18), QPointF(48, 46), QPointF(16, 46)}) p.drawEllipse(c, 5.5, 5.5);
    p.setBrush(QColor(0x9f, 0xd3, 0xf5));
    QPainterPath arrows;
    // The first triangle points right on the top edge (y 18), the second left on the bottom edge
    // (y 46).
    arrows.addPolygon(QPolygonF({QPointF(29, 13), QPointF(36, 18), QPointF(29, 23)}));
    arrows.addPolygon(QPolygonF({QPointF(35, 41), QPointF(28, 46), QPointF(35, 51)}));
    p.drawPath(arrows);
    return pixmap;
}
}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Draw(size));
    return icon;
}
