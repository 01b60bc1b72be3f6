#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/platform/platform.h"

namespace keyvane {

// The line to the encoder. A call opens its own, and it closes as it goes out of scope, so between
// calls the host may unplug or share the port.
class SerialPort : public platform::LineSettings {
 public:
  // Reads no more than the first 254 characters of the name, terminated or not. A null name,
  // like an empty one, fails to open.
  explicit SerialPort(const char* portName = "COM1");
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() { Close(); }

  // True when the port is ours alone, configured, and holds no earlier bytes.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool IsOpen() const { return handle != platform::kInvalidHandle; }

  // Both return the number of bytes moved: 0 on a closed port. A read takes at most 50 ms.
  [[nodiscard]] size_t Read(std::span<uint8_t> buffer) const;
  [[nodiscard]] size_t Write(std::span<const uint8_t> bytes) const;

 private:
  void Close();

  platform::Handle handle = platform::kInvalidHandle;
  std::array<char, 256> name{};
};

}  // namespace keyvane
