// Requests to the encoder and its replies, as they are held in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace keyvane {

// In a request, the data of one message. In a reply, 16 bytes of the message as it arrived.
struct FrameChunk {
  static constexpr size_t kCapacity = 16;

  int32_t index = 0;
  std::array<uint8_t, kCapacity> data{};  // zeros beyond `length`
  size_t length = 0;
};

class SPFrame {
 public:
  virtual ~SPFrame() = default;
};

class SPCarderFrame : public SPFrame {
 public:
  // Adds messages to a request and readies it for sending.
  void Append(std::initializer_list<FrameChunk> messages) {
    chunks.insert(chunks.end(), messages);
    current = 0;
    valid = true;
  }

  // The length of a reply, from its start byte to its checksum.
  [[nodiscard]] size_t Size() const {
    return chunks.empty() ? 0 : (chunks.size() - 1) * FrameChunk::kCapacity + chunks.back().length;
  }

  // A byte of a reply, whose start byte is at 0. Beyond the end it reads as 0.
  [[nodiscard]] uint8_t At(size_t position) const {
    if (position >= Size()) return 0;
    return chunks[position / FrameChunk::kCapacity].data[position % FrameChunk::kCapacity];
  }

  bool valid = false;
  std::vector<FrameChunk> chunks;
  size_t current = 0;  // the chunk to send next
};

}  // namespace keyvane
