/*
 * Runs a modem's serial line at 2400 baud and translates between port settings, device paths and
 * readable failures. Open resolves the setting, opens and configures the port, and leaves the
 * cause of a failure in failure_ and detail_, which PortFailureText can put into a sentence. Send
 * queues outgoing bytes, while incoming ones are emitted from the event loop, so the owning thread
 * must keep one running. Closing first gives queued bytes a limited time to leave.
 */
#include "platform/serial/modem_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <cerrno>
#include <cstring>

namespace oravel {

// For example, " com3: " is trimmed to "com3:", loses the colon, matches with n = 3 and becomes
// /dev/ttyS2.
QString SerialDeviceOf(const QString& portSetting) {
    QString name = portSetting.trimmed();
    if (name.endsWith(u':')) name.chop(1);
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // "COM0", and a number too large for int, which toInt turns into 0, both end at /dev/ttyS0
        // instead of a negative index.
        return QStringLiteral("/dev/ttyS%1").arg(n > 0 ? n - 1 : 0);
    }
    if (name.contains(u'/')) return name;
    return QStringLiteral("/dev/") + name;
}

QStringList SerialDevicesPresent() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        if (!path.startsWith(QStringLiteral("/dev/ttyS"))) devices << path;
    }
    // The order is that of text, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    devices.sort();
    return devices;
}

QString PortFailureText(PortFailure failure, const QString& device, const QString& detail) {
    // There is no default label, so a compiler that warns about unhandled enumerators points out a
    // new PortFailure value here.
    switch (failure) {
        case PortFailure::NoDevice:
            return QStringLiteral(
                       "there is no device %1. Check the \"Com Port\" setting and that "
                       "the modem is connected.")
                .arg(device);
        case PortFailure::Permission:
            return QStringLiteral(
                       "you may not use %1. Add your user to the group dialout "
                       "(sudo adduser $USER dialout) and log in again.")
                .arg(device);
        case PortFailure::InUse:
            return QStringLiteral("%1 is in use by another program.").arg(device);
        case PortFailure::NotSerial:
            return QStringLiteral("%1 is no serial port.").arg(device);
        case PortFailure::Settings:
            return QStringLiteral(
                       "%1 does not take 2400 baud, 8 data bits, no parity, 1 stop "
                       "bit (%2).")
                .arg(device, detail);
        case PortFailure::None:
        case PortFailure::Other:
            break;
    }
    // Both values go in with one call, so a "%" sequence inside the device name is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2").arg(device, detail);
}

namespace {

// The device's own answer to an open for reading and writing, which tells the causes apart
// better than the port class's error codes (it reports a lock and a refused access alike).
PortFailure ProbeDevice(const QString& device, QString& detail) {
    const QByteArray path = QFile::encodeName(device);
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the line
    // from becoming this process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const bool terminal = ::isatty(fd) == 1;
        ::close(fd);
        // A terminal that opens here is locked by the program that has it.
        return terminal ? PortFailure::InUse : PortFailure::NotSerial;
    }
    // Saved at once, because later library calls may overwrite errno.
    const int error = errno;
    detail = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return PortFailure::NoDevice;
        case EACCES:
        case EPERM:
        case EROFS:
            return PortFailure::Permission;
        case EBUSY:
            return PortFailure::InUse;
        default:
            return PortFailure::Other;
    }
}

}  // namespace

// The port is a child of this object and is deleted with it. Bytes are passed on in whatever
// pieces they arrive, so a receiver has to join the parts of an answer itself.
ModemPort::ModemPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = port_->readAll();
        if (!bytes.isEmpty()) emit received(bytes);
    });
}

// Child objects are deleted only after this body, so port_ can still be drained and closed here.
ModemPort::~ModemPort() { Close(); }

bool ModemPort::Open(const QString& portSetting) {
    Close();
    device_ = SerialDeviceOf(portSetting);
    failure_ = PortFailure::None;
    detail_.clear();
    // Settles a missing device before the port class is asked, with the system's usual wording as
    // the detail.
    if (!QFileInfo::exists(device_)) {
        failure_ = PortFailure::NoDevice;
        detail_ = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    port_->setPortName(device_);
    if (!port_->open(QIODevice::ReadWrite)) {
        detail_ = port_->errorString();
        // The probe replaces the detail only when its own open fails; if the device opens there,
        // the port's error text set above stays.
        failure_ = ProbeDevice(device_, detail_);
        return false;
    }
    // The settings apply to an open port, and the chain stops at the first one refused, so
    // errorString() below speaks of that one.
    const bool set =
        port_->setBaudRate(QSerialPort::Baud2400) && port_->setDataBits(QSerialPort::Data8) &&
        port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop) &&
        port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        failure_ = PortFailure::Settings;
        // Read before close(), which clears the port's error.
        detail_ = port_->errorString();
        port_->close();
        return false;
    }
    return true;
}

bool ModemPort::IsOpen() const { return port_->isOpen(); }

// True means the bytes were queued, not that the modem has them. A write error gives -1 and so
// fails the size comparison too.
bool ModemPort::Send(const QByteArray& bytes) {
    if (!port_->isOpen()) return false;
    if (port_->write(bytes) != bytes.size()) return false;
    port_->flush();
    return true;
}

void ModemPort::Drain(int milliseconds) {
    // With nothing queued there is no wait, so closing an idle port is immediate.
    if (port_->isOpen() && port_->bytesToWrite() > 0) port_->waitForBytesWritten(milliseconds);
}

// Does nothing on a closed port, so Open and the destructor can call it unconditionally. The drain
// has to come first, as closing drops what is still queued. failure_ and detail_ stay as they
// were.
void ModemPort::Close() {
    if (!port_->isOpen()) return;
    Drain(500);
    port_->close();
}

}  // namespace oravel
