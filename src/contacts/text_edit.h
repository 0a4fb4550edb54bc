#pragma once
// The notes editor (window `TextEdit`): edits the free-text notes of an appointment, a to-do
// item or a telephone entry in a window of its own.

#include <QString>

#include "platform/host/host.h"
#include "store/settings.h"

class QWidget;

namespace oravel {

// Shows the notes editor modally with `text` under `caption` and returns the text as it stands
// when the window closes (every way of closing hands it back). `changed`, when given, tells
// whether the person typed. The window takes the position and size of `parent` when that is a
// visible, not minimized window.
QString EditNotes(Host& host, const SettingsPlace& place, const QString& text,
                  const QString& caption, QWidget* parent, bool* changed = nullptr);

}  // namespace oravel
