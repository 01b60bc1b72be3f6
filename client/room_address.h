#pragma once

#include <cstdint>

#include "driver/bit_field.h"
#include "keyvane.h"

namespace keyvane {

// The three numbers that name a lock. For a cabinet they are region, subregion and lock.
struct Place {
  int32_t building;
  int32_t floor;
  int32_t room;
};

// An owner that is missing counts as number 0.
Place PlaceOf(const auto& lock) {
  return {lock.owner().owner().seqid(), lock.owner().seqid(), lock.seqid()};
}

constexpr bool IsAddressWidth(int32_t width) { return width >= 0 && width <= 31; }

// Each number is cut to its width, for which IsAddressWidth holds, and the whole to 32 bits.
constexpr int32_t PackRoomAddress(const Place& place, const CardAddressBits& widths) {
  uint32_t address = 0;
  const auto append = [&](int32_t number, int32_t width) {
    address = address << width | BitField{0, static_cast<unsigned>(width)}.Pack(number);
  };
  append(place.building, widths.building);
  append(place.floor, widths.floor);
  append(place.room, widths.room);
  return static_cast<int32_t>(address);
}

}  // namespace keyvane
