/*
 * Turns a window's picture into one painting pass: the size is worked out first by arithmetic that
 * needs no device, then one QPainter scales the image into that rectangle.
 */
#include "output/window_image.h"

#include <QPainter>
#include <algorithm>

namespace oravel {

QSizeF PrintedWindowSize(const QSizeF& printable, const QSize& window, int screenWidth) {
    if (window.isEmpty() || printable.isEmpty()) return {};
    const double share =
        screenWidth > 0 ? std::min(1.0, double(window.width()) / screenWidth) : 1.0;
    QSizeF size(printable.width() * share,
                printable.width() * share * window.height() / window.width());
    // A printable area of 1000 × 400 and an 800 × 800 window on a 1600 wide screen give 500 × 500,
    // shrunk by 0.8 to 400 × 400.
    if (size.height() > printable.height()) size *= printable.height() / size.height();
    return size;
}

bool PrintWindowImage(QPagedPaintDevice& device, const QImage& image, int screenWidth) {
    if (image.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const QSizeF size = PrintedWindowSize(page.size(), image.size(), screenWidth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(page.topLeft(), size), image);
    return painter.end();
}

}  // namespace oravel
