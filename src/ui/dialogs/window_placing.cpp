/*
 * Centres a window by its frame, title bar and borders included, within the screen area that task
 * bars leave free.
 */
#include "ui/dialogs/window_placing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace oravel {

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace oravel
