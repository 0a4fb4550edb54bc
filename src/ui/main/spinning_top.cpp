#include "ui/main/spinning_top.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "days/item_marks.h"

namespace oravel {

namespace {

// A top seen from the side, its stripes turned by `angle` degrees around its axis.
QPixmap DrawTop(double angle) {
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(16, 30);
    body.cubicTo(4, 20, 2, 12, 6, 9);
    body.lineTo(26, 9);
    body.cubicTo(30, 12, 28, 20, 16, 30);
    p.setPen(QPen(PaletteColor(0), 1.2));
    p.setBrush(PaletteColor(12));
    p.drawPath(body);
    p.setClipPath(body);
    // Stripes: three bands whose horizontal phase follows the angle, so the frames turn.
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor(14));
    for (int band = 0; band < 3; ++band) {
        const double phase = std::fmod(angle / 360.0 * 24.0 + band * 8.0, 24.0);
        p.drawRect(QRectF(4 + phase, 8, 4, 24));
    }
    p.setClipping(false);
    p.setPen(QPen(PaletteColor(0), 1.2));
    p.setBrush(PaletteColor(9));
    p.drawEllipse(QRectF(5, 6, 22, 6));
    p.setBrush(PaletteColor(8));
    p.drawRect(QRectF(14.5, 1, 3, 6));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    static const QIcon icon(DrawTop(0));
    return icon;
}

QIcon SpinningTopFrame(int frame) {
    static QIcon frames[kSpinningTopFrames];
    if (frame < 1 || frame > kSpinningTopFrames) frame = 1;
    QIcon& icon = frames[frame - 1];
    if (icon.isNull()) icon = QIcon(DrawTop((frame - 1) * 360.0 / kSpinningTopFrames));
    return icon;
}

}  // namespace oravel
