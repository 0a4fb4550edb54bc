#pragma once
// The serial port the modem hangs on, for the dialer: a named port ("COM1", "COM3", or a device
// path) opened at 2400 baud, 8 data bits, no parity, 1 stop bit. What the modem answers comes
// through the received signal as it arrives (readyRead), never by polling, so the window keeps
// running while the modem works.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSerialPort;

namespace oravel {

// The device of a port setting: "COMn" (any letter case) is /dev/ttyS(n-1), so "COM1" is
// /dev/ttyS0 and "COM3" /dev/ttyS2; a path (with a "/") is used as it stands; another bare name
// ("ttyUSB0") is taken from /dev. Surrounding blanks and a trailing ":" are dropped.
QString SerialDeviceOf(const QString& portSetting);

// The serial devices this machine has beyond the built-in "COMn" lines (/dev/ttyUSB0,
// /dev/ttyACM0, ...), by path.
QStringList SerialDevicesPresent();

// Why a port could not be opened.
enum class PortFailure {
    None,
    NoDevice,    // nothing of that name
    Permission,  // the device is there, but this user may not use it
    InUse,       // another program has it
    NotSerial,   // it is no serial line (a file, /dev/null)
    Settings,    // the device opened but refused 2400 8N1 (it is no serial line)
    Other
};

// The reason after "Unable to Open Comm Device: " for a failure of `device`.
QString PortFailureText(PortFailure failure, const QString& device, const QString& detail);

class ModemPort : public QObject {
    Q_OBJECT
  public:
    explicit ModemPort(QObject* parent = nullptr);
    ~ModemPort() override;

    // Opens the device of `portSetting` at 2400 8N1; false with Failure() and Detail() telling
    // why. An open port is closed first.
    bool Open(const QString& portSetting);
    bool IsOpen() const;
    QString Device() const { return device_; }
    PortFailure Failure() const { return failure_; }
    // The system's words on the last failure.
    QString Detail() const { return detail_; }

    // Queues `bytes` for the modem and pushes out what the line takes at once; false when the
    // port is closed or refuses them.
    [[nodiscard]] bool Send(const QByteArray& bytes);
    // Waits (letting nothing else run) up to `milliseconds` for queued bytes to leave; used
    // before closing, so a hang-up reaches the modem.
    void Drain(int milliseconds);
    // Closes the port; whatever is still queued is written first, for up to half a second.
    void Close();

  signals:
    void received(const QByteArray& bytes);

  private:
    QSerialPort* port_ = nullptr;
    QString device_;
    PortFailure failure_ = PortFailure::None;
    QString detail_;
};

}  // namespace oravel
