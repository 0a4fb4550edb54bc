/*
 * Answers a plain F1 by opening a manual page, looked up by the object names of the window and its
 * parents.
 */
#include "ui/dialogs/help_key.h"

#include <QKeyEvent>
#include <QWidget>

#include "store/help_pages.h"
#include "store/main_state.h"

namespace oravel {

HelpKey::HelpKey(const MainState& state, QObject* parent) : QObject(parent), state_(state) {}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A key press reaches the native window object before its widget; letting non-widgets pass
    // keeps F1 from being answered at that earlier stage.
    if (!widget) return false;
    HelpPage page;
    for (QWidget* w = widget->window(); w && page.file.isEmpty();
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        page = HelpPageOf(w->objectName());
    if (page.file.isEmpty()) page = HelpIndexPage();
    OpenHelpPage(state_.files.host, state_.programDir, page);
    return true;
}

}  // namespace oravel
