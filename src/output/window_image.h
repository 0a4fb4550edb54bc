#pragma once
// Printing a window's picture: the image stretched onto the page at its top left, as wide as the
// window is on the screen in proportion to the printable width, keeping its aspect ratio.

#include <QImage>
#include <QPagedPaintDevice>
#include <QSize>

namespace oravel {

// The printed size of a window `window` pixels large on a screen `screen` pixels wide, on a
// printable area `printable` wide: width printable × window ÷ screen, the height keeping the
// window's aspect ratio, both shrunk to fit the page when the window is taller than it.
QSizeF PrintedWindowSize(const QSizeF& printable, const QSize& window, int screenWidth);

// Paints `image` on `device` (one page); false when the device could not be painted on.
bool PrintWindowImage(QPagedPaintDevice& device, const QImage& image, int screenWidth);

}  // namespace oravel
