// Makes a terminal device behave as a Windows serial port does, for the Linux build.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "driver/platform/platform.h"

namespace keyvane::platform {
namespace {

namespace chrono = std::chrono;
using Clock = chrono::steady_clock;

int Native(Handle line) { return static_cast<int>(line); }

// Programs claim a terminal by flock or by exclusive mode. The kernel lets root past the latter,
// so we look for ourselves.
bool IsFree(int fd) {
  int exclusive = 0;
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && !exclusive;
}

tcflag_t ParityFlags(Parity parity, tcflag_t current) {
  switch (parity) {
    case Parity::kNone:
      return 0;
    case Parity::kOdd:
      return PARENB | PARODD;
    case Parity::kEven:
      return PARENB;
  }
  return current & (PARENB | PARODD);
}

bool Configure(int fd, const LineSettings& settings) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  mode.c_iflag = INPCK | (settings.flowControl == FlowControl::kXonXoff ? IXON | IXOFF : 0);
  mode.c_oflag = 0;
  mode.c_lflag = 0;
  mode.c_cflag = CREAD | CLOCAL | (settings.byteSize == 7 ? CS7 : CS8) |
                 (settings.flowControl == FlowControl::kCts ? CRTSCTS : 0) |
                 ParityFlags(settings.parity, mode.c_cflag);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  if (cfsetspeed(&mode, settings.baudRate) != 0 || tcsetattr(fd, TCSANOW, &mode) != 0) return false;

  // A pseudo-terminal has no modem lines, so these two may fail.
  const int dtr = TIOCM_DTR;
  const int rts = TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &dtr);
  ioctl(fd, TIOCMBIS, &rts);

  // O_NONBLOCK only kept open() from waiting for a carrier.
  return fcntl(fd, F_SETFL, 0) == 0;
}

bool AwaitInput(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = chrono::ceil<chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready >= 0 || errno != EINTR) return ready > 0;
  }
}

}  // namespace

Handle OpenLine(const char* name, const LineSettings& settings) {
  const std::string path = name[0] == '/' ? name : std::string("/dev/") + name;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kInvalidHandle;
  if (!isatty(fd) || !IsFree(fd) || !Configure(fd, settings)) {
    close(fd);
    return kInvalidHandle;
  }
  ioctl(fd, TIOCEXCL);
  tcflush(fd, TCIOFLUSH);
  return fd;
}

void CloseLine(Handle line) {
  // On a pseudo-terminal exclusive mode would outlast the descriptor, and in a child that the host
  // has just forked, so would the flock.
  ioctl(Native(line), TIOCNXCL);
  flock(Native(line), LOCK_UN);
  close(Native(line));
}

size_t ReadLine(Handle line, std::span<uint8_t> buffer) {
  const auto limit = Clock::now() + chrono::milliseconds(kReadLimitMs);
  auto deadline = limit;
  size_t count = 0;
  while (count < buffer.size() && AwaitInput(Native(line), deadline)) {
    const ssize_t got = read(Native(line), &buffer[count], buffer.size() - count);
    if (got <= 0) {
      // An unplugged device is always "ready". Callers are paced by nothing but this function.
      std::this_thread::sleep_until(deadline);
      break;
    }
    count += static_cast<size_t>(got);
    deadline = std::min(limit, Clock::now() + chrono::milliseconds(kReadGapMs));
  }
  return count;
}

size_t WriteLine(Handle line, std::span<const uint8_t> bytes) {
  size_t count = 0;
  while (count < bytes.size()) {
    const ssize_t put =
        TEMP_FAILURE_RETRY(write(Native(line), &bytes[count], bytes.size() - count));
    if (put <= 0) break;
    count += static_cast<size_t>(put);
  }
  return count;
}

bool SetClock(const UtcTime& time) {
  constexpr int kFirstWindowsYear = 1601;
  constexpr int kLastWindowsYear = 30827;
  if (time.year < kFirstWindowsYear || time.year > kLastWindowsYear || time.month > 12 ||
      time.day > 31 || time.hour > 23 || time.minute > 59 || time.second > 59 ||
      time.milliseconds > 999) {
    return false;
  }
  const auto date = chrono::year(time.year) / time.month / time.day;
  if (!date.ok()) return false;

  const auto moment = chrono::sys_days(date) + chrono::hours(time.hour) +
                      chrono::minutes(time.minute) + chrono::seconds(time.second);
  const timespec value{moment.time_since_epoch().count(), time.milliseconds * 1'000'000L};
  return clock_settime(CLOCK_REALTIME, &value) == 0;
}

void Pause(uint32_t milliseconds) {
  std::this_thread::sleep_for(chrono::milliseconds(milliseconds));
}

// Here the C++ runtime is the host's, and has memory of its own to throw with.
bool PrepareForOutOfMemory() { return true; }

}  // namespace keyvane::platform
