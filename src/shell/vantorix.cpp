/*
 * Shows the data directory as a greyed, centred text in the main window, and puts the owner's name
 * into the window title and the host's application title.
 */
#include "shell/vantorix.h"

#include <QLabel>

namespace oravel {

Vantorix::Vantorix(CalendarFiles& files, QWidget* parent) : QMainWindow(parent), files_(files) {
    setObjectName("Vantorix");
    setWindowTitle("Oravel");
    // The integer divisions give 646 by 450 pixels.
    resize(9700 / 15, 6750 / 15);  // the default size in twips, 15 twips a pixel
    auto* placeholder = new QLabel(files_.place.dataDir, this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setEnabled(false);
    setCentralWidget(placeholder);
}

void Vantorix::SetOwner(const QString& owner) {
    const QString title = "Oravel - " + owner;
    setWindowTitle(title);
    files_.host.SetApplicationTitle(title);
}

}  // namespace oravel
