#include "driver/serial_port.h"

#include <prprf.h>

namespace keyvane {

SerialPort::SerialPort(const char* portName) {
  PR_snprintf(name.data(), sizeof name - 1, "%.254s", portName ? portName : "");
}

bool SerialPort::Open() {
  Close();
  if (name.front() != '\0') handle = platform::OpenLine(name.data(), *this);
  return IsOpen();
}

size_t SerialPort::Read(std::span<uint8_t> buffer) const {
  return IsOpen() ? platform::ReadLine(handle, buffer) : 0;
}

size_t SerialPort::Write(std::span<const uint8_t> bytes) const {
  return IsOpen() ? platform::WriteLine(handle, bytes) : 0;
}

void SerialPort::Close() {
  if (IsOpen()) platform::CloseLine(handle);
  handle = platform::kInvalidHandle;
}

}  // namespace keyvane
