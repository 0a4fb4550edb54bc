/*
 * Shows the program's name and version above a block of facts about the machine and the open
 * database. AboutSystemLines asks Qt for the facts and ends with the database mode as named by
 * DbModeName; the AboutDialog constructor joins those lines into one label whose text can be
 * selected with the mouse. The facts are read once, at construction, so a dialog left open does
 * not follow later changes.
 */
#include "ui/main/about_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDevice>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

#include "platform/isam/isam.h"

namespace oravel {

QString DbModeName(int dbMode) {
    switch (dbMode) {
        case isam::Read_Only_Exclusive:
            return "Read_Only_Exclusive";
        case isam::Read_Write_Exclusive:
            return "Read_Write_Exclusive";
        case isam::Read_Only_Shared:
            return "Read_Only_Shared";
        case isam::Read_Write_Shared:
            return "Read_Write_Shared";
        default:
            // An unknown mode gives a null string, so the line in AboutSystemLines simply ends
            // after "Data Base Mode: ".
            return QString();
    }
}

QStringList AboutSystemLines(int dbMode) {
    QStringList lines;
    lines << "Operating System: " + QSysInfo::prettyProductName();
    lines << "Kernel: " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
    lines << QString("CPU: %1, %2 cores")
                 .arg(QSysInfo::currentCpuArchitecture())
                 .arg(QThread::idealThreadCount());
    lines << "Display: " + QGuiApplication::platformName();
    // Without a primary screen, the resolution and colour lines are both left out.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        lines << QString("Resolution: %1 x %2").arg(size.width()).arg(size.height());
        const int depth = screen->depth();
        // Below 24 bits the number is 2 to the power of the depth: depth 16 gives 1LL << 16 =
        // 65536. From 24 bits up the text is fixed, so a 32-bit screen also shows 16.7 million.
        lines << (depth >= 24 ? QString("Colors: 16.7 million")
                              : QString("Colors: %1").arg(1LL << depth));
    }
    // A touch pad counts as a mouse, so a laptop without a separate mouse does not get the "No
    // mouse" line.
    bool mouse = false;
    for (const QInputDevice* device : QInputDevice::devices())
        if (device->type() == QInputDevice::DeviceType::Mouse ||
            device->type() == QInputDevice::DeviceType::TouchPad)
            mouse = true;
    if (!mouse) lines << "No mouse";
    lines << "Network: " + QSysInfo::machineHostName();
    lines << "Qt " + QString::fromLatin1(qVersion());
    lines << "Data Base Mode: " + DbModeName(dbMode);
    return lines;
}

AboutDialog::AboutDialog(int dbMode, QWidget* parent) : QDialog(parent) {
    setObjectName("About");
    setWindowTitle("About Oravel");
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    header->addWidget(icon);
    auto* name = new QLabel("<b>Oravel</b> v4.08<br>Personal information manager", this);
    header->addWidget(name, 1);
    layout->addLayout(header);
    auto* system = new QLabel(AboutSystemLines(dbMode).join('\n'), this);
    system->setObjectName("SystemInfo");
    system->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(system);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace oravel
