#pragma once
// The program's icon and the twelve frames of the spinning top shown while the main window is
// minimized.

#include <QIcon>

namespace oravel {

inline constexpr int kSpinningTopFrames = 12;

// The static program icon.
QIcon ProgramIcon();
// Frame 1..12 of the spinning top; other numbers count as 1.
QIcon SpinningTopFrame(int frame);

}  // namespace oravel
