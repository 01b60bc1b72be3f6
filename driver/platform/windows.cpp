#include <prprf.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "driver/platform/platform.h"

namespace keyvane::platform {
namespace {

constexpr DWORD kQueueSize = 1024;
constexpr size_t kDevicePathSize = 255;  // a longer path is cut

HANDLE Native(Handle line) { return reinterpret_cast<HANDLE>(line); }

void ClearErrors(HANDLE port) {
  DWORD errors = 0;
  COMSTAT status{};
  ClearCommError(port, &errors, &status);
}

void SetTimeouts(HANDLE port) {
  COMMTIMEOUTS timeouts{};
  GetCommTimeouts(port, &timeouts);
  timeouts.ReadIntervalTimeout = kReadGapMs;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kReadLimitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(port, &timeouts);
}

bool Configure(HANDLE port, const LineSettings& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  dcb.BaudRate = settings.baudRate;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.ByteSize = settings.byteSize == 7 ? 7 : 8;
  if (settings.parity >= Parity::kNone && settings.parity <= Parity::kEven) {
    dcb.Parity = static_cast<BYTE>(settings.parity);
  }
  dcb.StopBits = ONESTOPBIT;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = FALSE;
  dcb.fOutxCtsFlow = settings.flowControl == FlowControl::kCts;
  dcb.fOutX = settings.flowControl == FlowControl::kXonXoff;
  dcb.fInX = settings.flowControl == FlowControl::kXonXoff;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  return SetCommState(port, &dcb);
}

// MinGW's runtime allocates in order to throw, and aborts if it cannot. This is for it to use.
constexpr size_t kReserveSize = size_t{64} * 1024;
std::atomic<void*> gReserve = nullptr;

[[gnu::destructor]] void ReleaseReserve() { std::free(gReserve.exchange(nullptr)); }

}  // namespace

Handle OpenLine(const char* name, const LineSettings& settings) {
  std::array<char, kDevicePathSize> path{};
  PR_snprintf(path.data(), path.size(), R"(\\.\%s)", name);
  HANDLE port =
      CreateFileA(path.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return kInvalidHandle;

  SetupComm(port, kQueueSize, kQueueSize);
  SetTimeouts(port);
  if (!Configure(port, settings)) {
    CloseHandle(port);
    return kInvalidHandle;
  }
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  ClearErrors(port);
  return reinterpret_cast<Handle>(port);
}

void CloseLine(Handle line) { CloseHandle(Native(line)); }

size_t ReadLine(Handle line, std::span<uint8_t> buffer) {
  DWORD count = 0;
  if (!ReadFile(Native(line), buffer.data(), buffer.size(), &count, nullptr) && count == 0) {
    // An unplugged adapter fails at once. Callers are paced by nothing but this function.
    Sleep(kReadLimitMs);
  }
  return count;
}

size_t WriteLine(Handle line, std::span<const uint8_t> bytes) {
  DWORD count = 0;
  if (!WriteFile(Native(line), bytes.data(), bytes.size(), &count, nullptr)) {
    ClearErrors(Native(line));
  }
  return count;
}

bool SetClock(const UtcTime& time) {
  const SYSTEMTIME systemTime{time.year, time.month,  time.dayOfWeek, time.day,
                              time.hour, time.minute, time.second,    time.milliseconds};
  return SetSystemTime(&systemTime);
}

void Pause(uint32_t milliseconds) { Sleep(milliseconds); }

bool PrepareForOutOfMemory() {
  if (gReserve) return true;
  void* reserve = std::malloc(kReserveSize);
  if (!reserve) return false;
  // The runtime is linked in, so this handler is the DLL's alone.
  std::set_new_handler([] {
    ReleaseReserve();
    throw std::bad_alloc();
  });
  std::free(gReserve.exchange(reserve));
  return true;
}

}  // namespace keyvane::platform
