#include "driver/crc16.h"

#include <array>
#include <span>

#include "driver/bit_field.h"

namespace keyvane {
namespace {

constexpr uint32_t kPolynomial = 0xA001;  // reflected
constexpr uint32_t kInitialValue = 0xFFFF;

constexpr auto kTable = [] {
  std::array<uint16_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? kPolynomial : 0);
    table[byte] = static_cast<uint16_t>(crc);
  }
  return table;
}();

uint32_t Crc(std::span<const uint8_t> bytes) {
  uint32_t crc = kInitialValue;
  for (const uint8_t byte : bytes) crc = (crc >> 8) ^ kTable[ByteOf(crc ^ byte)];
  return crc;
}

}  // namespace

int Crc16Modbus(const uint8_t* bytes, uint16_t count) {
  if (count == 0) return -1;
  const uint32_t crc = Crc({bytes, count});
  return static_cast<int>(WordOf(ByteOf(crc, 0), ByteOf(crc, 1)));
}

void AppendCrc16Modbus(uint8_t* bytes, uint16_t count) {
  const uint32_t crc = Crc({bytes, count});
  bytes[count] = ByteOf(crc, 0);
  bytes[count + 1] = ByteOf(crc, 1);
}

int CheckCrc16Modbus(const uint8_t* bytes, int count) {
  // Running on through a correct CRC leaves no remainder.
  return count > 2 && Crc({bytes, static_cast<size_t>(count)}) == 0;
}

}  // namespace keyvane
