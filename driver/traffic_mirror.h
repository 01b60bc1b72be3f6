#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "driver/channel.h"

namespace keyvane {

// Copies the serial traffic onto a channel, for another program to watch, once it is stored in
// gSpy. The library never does that by itself: the traffic holds access codes.
class TSpyCode {
 public:
  explicit TSpyCode(std::unique_ptr<TComm> channel) : channel(std::move(channel)) {}
  virtual ~TSpyCode() = default;

  void MirrorSent(std::span<const uint8_t> bytes) { Mirror(sent, bytes); }
  void MirrorReceived(std::span<const uint8_t> bytes) { Mirror(received, bytes); }

 private:
  // As it goes on the wire, cut off behind `length` bytes of payload.
  struct Packet {
    uint32_t direction;
    uint32_t zero = 0;
    uint32_t length = 0;
    std::array<uint8_t, 500> payload{};
  };
  static_assert(sizeof(Packet) == 512 && std::endian::native == std::endian::little);

  void Mirror(Packet& packet, std::span<const uint8_t> bytes);

  std::unique_ptr<TComm> channel;
  Packet sent{.direction = 0x326F};
  Packet received{.direction = 0x3270};
};

}  // namespace keyvane
