#include "driver/codec.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace keyvane {
namespace {

constexpr size_t kFramingBytes = 2;

uint8_t Checksum(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(~std::accumulate(bytes.begin(), bytes.end(), 0U));
}

}  // namespace

Codec* M624Codec::Create() { return new (std::nothrow) M624Codec; }

size_t M624Codec::Decode(SPCarderFrame& frame, std::span<const uint8_t> message) const {
  frame.valid = false;
  if (!Check(message)) return 0;

  frame.chunks.clear();
  for (auto rest = message; !rest.empty();) {
    FrameChunk chunk{.index = static_cast<int32_t>(frame.chunks.size()),
                     .length = std::min(rest.size(), FrameChunk::kCapacity)};
    std::ranges::copy(rest.first(chunk.length), chunk.data.begin());
    frame.chunks.push_back(chunk);
    rest = rest.subspan(chunk.length);
  }
  frame.valid = true;
  return message.size();
}

size_t M624Codec::Encode(const SPCarderFrame& frame, std::span<uint8_t> buffer) const {
  if (!frame.valid) return 0;
  const FrameChunk& chunk = frame.chunks.at(frame.current);
  const size_t length = chunk.length + kFramingBytes;
  if (buffer.size() < length) return 0;

  buffer[0] = kStartByte;
  std::copy_n(chunk.data.begin(), chunk.length, &buffer[1]);
  buffer[length - 1] = Checksum(buffer.first(length - 1));
  return length;
}

bool M624Codec::Check(std::span<const uint8_t> message) const {
  return message.size() >= kFramingBytes && message.front() == kStartByte &&
         message.back() == Checksum(message.first(message.size() - 1));
}

}  // namespace keyvane
