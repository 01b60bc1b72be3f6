#include "driver/serial_port.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "sim/pseudo_terminal.h"
#include "tests/support/hex.h"
#include "tests/support/timing.h"

namespace {

termios gModeAskedFor;

}  // namespace

// A pseudo-terminal ignores the byte size and the parity, so we look at what was asked of it.
int RealSetMode(int fd, int when, const termios* mode) asm("__real_tcsetattr");
int NoteMode(int fd, int when, const termios* mode) asm("__wrap_tcsetattr");
int NoteMode(int fd, int when, const termios* mode) {
  gModeAskedFor = *mode;
  return RealSetMode(fd, when, mode);
}

namespace keyvane {
namespace {

class SerialLine : public testing::Test {
 protected:
  void DeviceSends(const std::vector<uint8_t>& bytes) const {
    ASSERT_EQ(write(cable.device, bytes.data(), bytes.size()), std::ssize(bytes));
    pollfd arrival{cable.keepAlive, POLLIN, 0};
    ASSERT_EQ(poll(&arrival, 1, 5000), 1);
  }

  sim::PseudoTerminal cable;
  const char* path = cable.path.c_str();
  std::array<uint8_t, 512> buffer{};
};

TEST_F(SerialLine, CarriesEveryByteValueUnchangedBothWays) {
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  std::vector<uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);

  DeviceSends(all);
  EXPECT_EQ(ToHex(std::span(buffer).first(port.Read(buffer))), ToHex(all));

  ASSERT_EQ(port.Write(all), all.size());
  const auto count = static_cast<size_t>(read(cable.device, buffer.data(), buffer.size()));
  EXPECT_EQ(ToHex(std::span(buffer).first(count)), ToHex(all));
}

TEST_F(SerialLine, AsksForEightBitsWithoutParityUnlessToldOtherwise) {
  constexpr tcflag_t kFormat = CSIZE | PARENB | PARODD;
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(gModeAskedFor.c_cflag & kFormat, CS8);
  port.byteSize = 7;
  port.parity = platform::Parity::kOdd;
  std::ignore = port.Open();
  EXPECT_EQ(gModeAskedFor.c_cflag & kFormat, CS7 | PARENB | PARODD);
}

TEST_F(SerialLine, EndsAReadSoonAfterItsLastByte) {
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  // Noise makes a read longer, never shorter, so one that beats the 50 ms limit is proof.
  EXPECT_TRUE(Eventually([&] {
    DeviceSends({1});
    const long time = MillisecondsOf([&] { EXPECT_EQ(port.Read(buffer), 1U); });
    EXPECT_GE(time, 20);
    return time < 50;
  }));
}

TEST_F(SerialLine, AppliesTheFlowControlAskedFor) {
  using platform::FlowControl;
  for (const auto flow : {FlowControl::kXonXoff, FlowControl::kCts, FlowControl::kNone}) {
    SerialPort port(path);
    port.flowControl = flow;
    port.stopBits = 2;
    ASSERT_TRUE(port.Open());
    const termios mode = cable.Mode();
    EXPECT_EQ(mode.c_iflag & (IXON | IXOFF), flow == FlowControl::kXonXoff ? IXON | IXOFF : 0U);
    EXPECT_EQ(mode.c_cflag & (CRTSCTS | CSTOPB), flow == FlowControl::kCts ? CRTSCTS : 0U);
  }
}

TEST_F(SerialLine, DropsWhatArrivedBeforeItWasOpenedAndThenWaitsOutASilentRead) {
  DeviceSends(FromHex("80 7F 0A"));
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(port.Read(buffer), 0U); }), TakesAbout(50));
}

TEST_F(SerialLine, EndsAReadThatBytesKeepFeeding) {
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  const std::jthread chatter([&](const std::stop_token& stop) {
    while (!stop.stop_requested() && write(cable.device, "x", 1) == 1) usleep(5000);
  });
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_LT(port.Read(buffer), buffer.size()); }), TakesAbout(20));
}

TEST_F(SerialLine, DoesNotSpinOnADeviceThatVanished) {
  SerialPort port(path);
  ASSERT_TRUE(port.Open());
  cable.device = {};
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(port.Read(buffer), 0U); }), TakesAbout(50));
  EXPECT_EQ(port.Write(buffer), 0U);
}

TEST_F(SerialLine, HasOneOwnerAtATime) {
  {
    SerialPort owner(path);
    ASSERT_TRUE(owner.Open());
    EXPECT_FALSE(SerialPort(path).Open());
    EXPECT_FALSE(SerialPort(path).Open()) << "the refused open gave the port away";
  }
  EXPECT_TRUE(SerialPort(path).Open());

  ASSERT_EQ(ioctl(cable.keepAlive, TIOCEXCL), 0);
  EXPECT_FALSE(SerialPort(path).Open());
}

TEST_F(SerialLine, TakesAPathOrADeviceNameOfUpTo254Characters) {
  EXPECT_TRUE(SerialPort(path + strlen("/dev/")).Open());
  const std::string padded = std::string(254 - cable.path.size(), '/') + cable.path;
  EXPECT_TRUE(SerialPort((padded + "and more").c_str()).Open());
}

TEST_F(SerialLine, RefusesWhatIsNotATerminal) {
  const std::string file = testing::TempDir() + "keyvane-not-a-port-" + std::to_string(getpid());
  std::ofstream(file) << "ledger";
  for (const char* name : {"", "no-such-port", "null", "/tmp", file.c_str()}) {
    SerialPort port(name);
    EXPECT_FALSE(port.Open()) << name;
    EXPECT_EQ(port.Write(buffer), 0U) << name;
  }
  EXPECT_EQ(std::filesystem::file_size(file), strlen("ledger"));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace keyvane
