#include "driver/traffic_mirror.h"

#include <algorithm>
#include <cstddef>

namespace keyvane {

void TSpyCode::Mirror(Packet& packet, std::span<const uint8_t> bytes) {
  while (channel && !bytes.empty()) {
    const auto piece = bytes.first(std::min(bytes.size(), packet.payload.size()));
    packet.length = static_cast<uint32_t>(piece.size());
    std::ranges::copy(piece, packet.payload.begin());
    // A lost piece must not disturb the card operation, so the result is ignored.
    channel->Send(&packet, static_cast<int>(offsetof(Packet, payload) + piece.size()));
    bytes = bytes.subspan(piece.size());
  }
}

}  // namespace keyvane
