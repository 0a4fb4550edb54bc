// The modem's port: which device a "Com Port" setting names, 2400 8N1 on a real terminal, and
// why an open fails (no device, in use by another program, no serial line at all).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/modem_port.h"
#include "support/hayes_modem.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

// Checks the name mapping of SerialDeviceOf on its own, then opens ModemPort on a HayesModem's
// device and on paths that must fail. The line settings are read through a second descriptor on
// the same device, so they show what the terminal holds and not what the port reports about
// itself.
TEST(ModemPort, PortSettingNamesADevice) {
    // COM numbers count from 1 and ttyS numbers from 0, so "com3" gives /dev/ttyS2. Case and outer
    // blanks do not matter, a bare name gets /dev/ in front, and a full path stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},           {"com3", "/dev/ttyS2"},      {" COM2: ", "/dev/ttyS1"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"ttyACM0", "/dev/ttyACM0"}, {"/tmp/modem", "/tmp/modem"},
    };
    for (const auto& [setting, device] : cases)
        EXPECT_EQ(SerialDeviceOf(setting), QString(device)) << setting;
}

TEST(ModemPort, OpensATerminalAt2400Baud8N1) {
    test::HayesModem modem;
    ASSERT_TRUE(modem.IsReady());
    ModemPort port;
    ASSERT_TRUE(port.Open(modem.Device())) << port.Detail().toStdString();
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    const int fd = ::open(modem.Device().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    if (fd < 0) GTEST_SKIP() << "the terminal is held exclusively";
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&tio), B2400);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // A clear CSTOPB means one stop bit.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
}

TEST(ModemPort, FailuresSayWhy) {
    test::TempDir dir;
    test::WriteAll(dir.file("plain"), "not a modem");
    test::HayesModem modem;
    // Must stay open through the loop below, as its hold on the device is what makes the InUse
    // case fail.
    ModemPort holder;
    ASSERT_TRUE(holder.Open(modem.Device()));

    const std::pair<QString, PortFailure> cases[] = {
        {dir.file("none"), PortFailure::NoDevice},
        {dir.file("plain"), PortFailure::NotSerial},
        {modem.Device(), PortFailure::InUse},
    };
    for (const auto& [device, failure] : cases) {
        ModemPort port;
        EXPECT_FALSE(port.Open(device)) << device.toStdString();
        EXPECT_EQ(port.Failure(), failure) << device.toStdString();
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_EQ(PortFailureText(PortFailure::InUse, "/dev/ttyS0", ""),
              "/dev/ttyS0 is in use by another program.");
    EXPECT_TRUE(PortFailureText(PortFailure::Permission, "/dev/ttyS0", "").contains("dialout"));
}

}  // namespace
}  // namespace oravel
