// A card's issue time packed into 32 bits: the number by which the server and the door-open log
// know the card.
#pragma once

#include <cstdint>

#include "driver/bit_field.h"
#include "keyvane.h"

namespace keyvane {

struct StampFormat {
  static constexpr int32_t kBaseYear = 2000;
  static constexpr BitField kMonth{21, 4};
  static constexpr BitField kDay{16, 5};
  static constexpr BitField kHour{11, 5};

  BitField year;
  BitField word7;
  BitField word8;

  [[nodiscard]] constexpr uint32_t Pack(const CardStamp& stamp) const {
    return year.Pack(int64_t{stamp.year} - kBaseYear) | kMonth.Pack(stamp.month) |
           kDay.Pack(stamp.day) | kHour.Pack(stamp.hour) | word7.Pack(stamp.word7) |
           word8.Pack(stamp.word8);
  }

  [[nodiscard]] constexpr CardStamp Unpack(uint32_t packed) const {
    return {year.Unpack(packed) + kBaseYear,
            kMonth.Unpack(packed),
            kDay.Unpack(packed),
            kHour.Unpack(packed),
            word7.Unpack(packed),
            word8.Unpack(packed)};
  }
};

inline constexpr StampFormat kStampFormatA{.year = {25, 4}, .word7 = {0, 0}, .word8 = {0, 6}};
inline constexpr StampFormat kStampFormatB{.year = {25, 7}, .word7 = {5, 6}, .word8 = {0, 5}};

}  // namespace keyvane
