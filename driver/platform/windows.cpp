#include <prprf.h>
#include <windows.h>

#include <array>

#include "driver/platform/platform.h"

// Static constructors and the exit-handler table do all the work. Defining this keeps out the
// entry point in NSPR's archive.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*dll*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}

namespace keyvane::platform {
namespace {

constexpr DWORD kQueueSize = 1024;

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

}  // namespace

Handle OpenLine(const char* name, const LineSettings& settings) {
  std::array<char, 255> path{};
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
  ReadFile(Native(line), buffer.data(), buffer.size(), &count, nullptr);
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

}  // namespace keyvane::platform
