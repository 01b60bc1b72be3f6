// Every framed message that the encoder is sent, without the start byte and the checksum.
#pragma once

#include <array>
#include <cstdint>

#include "driver/bit_field.h"
#include "driver/frame.h"

namespace keyvane {

// A card's memory is numbered blocks of four bytes.
using Block = std::array<uint8_t, 4>;

inline constexpr Block kZeros{};

// Codes travel least significant byte first.
constexpr Block BlockOf(uint32_t code) {
  return {ByteOf(code, 0), ByteOf(code, 1), ByteOf(code, 2), ByteOf(code, 3)};
}

constexpr FrameChunk Message(auto... bytes) {
  return {.data = {ByteOf(bytes)...}, .length = sizeof...(bytes)};
}

inline constexpr FrameChunk kOpening = Message(0x02, 0x05);

// Its reply is a status byte and then the card's blocks, from block 1 on.
inline constexpr FrameChunk kCardData = Message(0x15);

// Sent before CCCBBB rewrites blocks 1 to 3, and before DDDCCC reads blocks 1 to 7.
inline constexpr FrameChunk kPrepareThreeBlocks = Message(0x14, 0x03, 0x02);
inline constexpr FrameChunk kPrepareSevenBlocks = Message(0x14, 0x07, 0x00);

constexpr FrameChunk BlockRead(int block, const Block& code) {
  return Message(0x16, block, code[0], code[1], code[2], code[3]);
}

constexpr FrameChunk BlockWrite(int block, const Block& code, const Block& data) {
  return Message(0x17, block, code[0], code[1], code[2], code[3], data[0], data[1], data[2],
                 data[3]);
}

constexpr FrameChunk Beep(int tenthsOfSecond) { return Message(0x0E, tenthsOfSecond); }

}  // namespace keyvane
