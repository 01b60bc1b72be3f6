#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/frame.h"

namespace keyvane {

inline constexpr uint8_t kStartByte = 0x80;

class Codec {
 public:
  virtual ~Codec() = default;

  // Replaces the frame's chunks with `message` and returns its length. If Check does not hold,
  // returns 0 and only marks the frame invalid.
  virtual size_t Decode(SPCarderFrame& frame, std::span<const uint8_t> message) const = 0;

  // Writes the message for the frame's current chunk and returns its length: 0 for an invalid
  // frame or too small a buffer.
  [[nodiscard]] virtual size_t Encode(const SPCarderFrame& frame,
                                      std::span<uint8_t> buffer) const = 0;

  // Whether the bytes are exactly one complete message.
  [[nodiscard]] virtual bool Check(std::span<const uint8_t> message) const = 0;
};

// A message is the start byte, the data, and the inverted 8-bit sum of both. It has no length
// field: only the checksum shows where it ends.
class M624Codec final : private Codec {
 public:
  // Null when memory has run out.
  static Codec* Create();

 private:
  size_t Decode(SPCarderFrame& frame, std::span<const uint8_t> message) const override;
  [[nodiscard]] size_t Encode(const SPCarderFrame& frame, std::span<uint8_t> buffer) const override;
  [[nodiscard]] bool Check(std::span<const uint8_t> message) const override;
};

}  // namespace keyvane
