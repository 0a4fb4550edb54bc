#pragma once
// The font choices of the notes editor and the envelope dialog.

class QComboBox;

namespace oravel {

// Fills `list` with the names of the fonts installed for the screen, keeping its current text.
void FillFontList(QComboBox* list);

}  // namespace oravel
