#pragma once
// Where the program's small windows open.

class QWidget;

namespace oravel {

// Moves `window` so that its frame is centred on the free area of its screen (the primary
// screen when it has none yet). Called from a showEvent, when the frame is known.
void CenterOnScreen(QWidget* window);

}  // namespace oravel
