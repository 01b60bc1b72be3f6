#pragma once

#include <concepts>
#include <cstdint>

namespace keyvane {

// A run of bits in a 32-bit word. A value too wide for it loses its high bits.
struct BitField {
  unsigned shift;  // 0 to 31
  unsigned width;  // 0 to 31

  [[nodiscard]] constexpr uint32_t Mask() const { return (1U << width) - 1; }

  [[nodiscard]] constexpr uint32_t Pack(std::integral auto value) const {
    return (static_cast<uint32_t>(value) & Mask()) << shift;
  }

  [[nodiscard]] constexpr int32_t Unpack(std::integral auto word) const {
    return static_cast<int32_t>((static_cast<uint32_t>(word) >> shift) & Mask());
  }
};

// Byte 0 is the least significant.
constexpr uint8_t ByteOf(std::integral auto word, unsigned byte = 0) {
  return static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * byte));
}

// The most significant byte comes first.
constexpr uint32_t WordOf(std::same_as<uint8_t> auto... bytes) {
  uint32_t word = 0;
  ((word = word << 8 | bytes), ...);
  return word;
}

}  // namespace keyvane
