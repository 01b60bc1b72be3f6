#include "driver/card_record.h"

#include <prtime.h>

#include <algorithm>

#include "driver/bit_field.h"
#include "driver/codec.h"

namespace keyvane {
namespace {

// What the numbered kinds open is the locks' business; we only carry them.
enum Kind : int32_t {
  kGuest = KEYVANE_KIND_GUEST,
  kEveryRoom = 2,
  kKind6 = 6,
  kKind16 = 16,
  kKind17 = 17,
  kKind18 = 18,
  kKind21 = 21,
  kWholeFloor = 22,
  kWholeBuilding = 23,
  kKind24 = 24,
  kKind88 = 88,
};

// How a card shows its kind: by the low nibble of byte 2, or by fixed bytes from byte 2 on.
constexpr uint8_t kNibble16 = 0xC;
constexpr uint8_t kNibble17 = 0x9;
constexpr uint8_t kNibble18 = 0x2;
constexpr uint8_t kFlagBit = 1;  // of byte 2, for the address kinds and kind 6

struct Marks {
  uint8_t byte2;
  uint8_t byte3;
  uint8_t byte4 = 0;
};
constexpr Marks kMarksEveryRoom{0xF0, 0xFF};
constexpr Marks kMarks6{0xF4, 0xFF};
constexpr Marks kMarks18{0xAB, 0x00, 0xE3};  // without the flag, byte 2 is kNibble18
constexpr Marks kMarks21{0x9B, 0xE5, 0xC7};
constexpr Marks kMarks24{0x7B, 0, 0xC7};  // byte 3 holds data
constexpr Marks kMarks88{0x1D, 0x80};
constexpr uint8_t kByte5Of16 = 0xA0;

constexpr BitField kLowNibble{0, 4};
constexpr BitField kHighNibble{4, 4};

// The three stamp bytes, taken as one number: high, middle, low.
constexpr BitField kStampYear{20, 4};
constexpr BitField kStampMonth{16, 4};
constexpr BitField kStampDay{11, 5};
constexpr BitField kStampHour{6, 5};
constexpr BitField kStampWord8{0, 6};

// Bytes 3 and 2, taken as one number.
constexpr BitField kAddress{4, 12};
constexpr BitField kKind17Word22{10, 5};
constexpr BitField kKind17Word23{4, 6};

// Byte 4.
constexpr BitField kKind17Word21{0, 3};

// Kind 16's word 21. Only the mark is stored; the other two follow from the address.
constexpr int32_t kClassWholeBuilding = 1;
constexpr int32_t kClassWholeFloor = 2;
constexpr int32_t kClassMark = 4;
constexpr uint8_t kClassMarkOnCard = 0x10;

struct ValidityCode {
  uint8_t prefix;
  int32_t maxCount;  // also the mask of the count
};

// Indexed by unit.
constexpr std::array<ValidityCode, 4> kValidityCodes{
    {{0xE0, 3}, {0xC0, 15}, {0x80, 63}, {0x40, 63}}};

std::optional<uint8_t> EncodeValidity(int32_t unit, int32_t count) {
  if (unit < 0 || unit >= std::ssize(kValidityCodes)) return std::nullopt;
  const ValidityCode& code = kValidityCodes[static_cast<size_t>(unit)];
  if (count < 0 || count > code.maxCount) return std::nullopt;
  return ByteOf(code.prefix | count);
}

void DecodeValidity(uint8_t byte, CardRecord& record) {
  size_t unit = KEYVANE_HOURS;
  // Whatever fits no other unit counts as years.
  while (unit != KEYVANE_YEARS &&
         (byte & ~kValidityCodes[unit].maxCount) != kValidityCodes[unit].prefix) {
    --unit;
  }
  record.validityUnit = static_cast<int32_t>(unit);
  record.validityCount = byte & kValidityCodes[unit].maxCount;
}

// A field of all ones is a wildcard, and so is one of no width. The widths come from the card and
// may reach beyond the address, where every bit is 0.
bool IsWildcard(int32_t address, int32_t shift, int32_t width) {
  if (width == 0) return true;
  if (shift + width > static_cast<int32_t>(kAddress.width)) return false;
  const BitField field{static_cast<unsigned>(shift), static_cast<unsigned>(width)};
  return field.Unpack(~address) == 0;
}

// Four kinds share one code on the card, and differ in which fields are wildcards.
std::optional<Kind> KindOfAddress(int32_t address, const CardAddressBits& bits) {
  const bool anyRoom = IsWildcard(address, 0, bits.room);
  const bool anyFloor = IsWildcard(address, bits.room, bits.floor);
  const bool anyBuilding = IsWildcard(address, bits.room + bits.floor, bits.building);
  if (anyRoom && anyFloor) return anyBuilding ? kEveryRoom : kWholeBuilding;
  if (anyFloor || anyBuilding) return std::nullopt;
  return anyRoom ? kWholeFloor : kGuest;
}

bool DecodeAddressCard(const CardBytes& c, CardRecord& record) {
  record.flag = kLowNibble.Unpack(c[2]);
  record.roomAddress = kAddress.Unpack(WordOf(c[3], c[2]));
  record.addressBits = {c[8], c[9], c[10]};
  const auto kind = KindOfAddress(record.roomAddress, record.addressBits);
  if (!kind) return false;
  record.kind = *kind;
  DecodeValidity(c[4], record);
  record.stamp = DecodeCardStamp(c[7], c[6], c[5]);
  return true;
}

void DecodeKind16(const CardBytes& c, CardRecord& record) {
  record.kind = kKind16;
  record.roomAddress = kAddress.Unpack(WordOf(c[3], c[2]));
  record.stamp = DecodeCardStamp(c[8], c[10], c[9]);
  const auto reach =
      KindOfAddress(record.roomAddress,
                    {kLowNibble.Unpack(c[5]), kHighNibble.Unpack(c[4]), kLowNibble.Unpack(c[4])});
  record.word21 = (c[5] & kClassMarkOnCard ? kClassMark : 0) |
                  (reach == kWholeBuilding ? kClassWholeBuilding : 0) |
                  (reach == kWholeFloor ? kClassWholeFloor : 0);
}

bool DecodeCard(const CardBytes& c, CardRecord& record) {
  if (std::all_of(&c[2], &c[8], [](uint8_t byte) { return byte == 0; })) return true;  // blank

  const auto stamped = [&](Kind kind, bool flag = false) {
    record.kind = kind;
    record.flag = flag;
    record.stamp = DecodeCardStamp(c[7], c[6], c[5]);
  };
  record.systemCode = static_cast<int32_t>(WordOf(c[0], c[1]));
  const int32_t nibble = kLowNibble.Unpack(c[2]);
  if (nibble <= kFlagBit) return DecodeAddressCard(c, record);

  if ((nibble == kNibble18 || c[2] == kMarks18.byte2) && c[3] == kMarks18.byte3) {
    stamped(kKind18, nibble != kNibble18);
  } else if (c[2] == kMarks24.byte2 && c[4] == kMarks24.byte4) {
    stamped(kKind24);
  } else if (c[2] == kMarks21.byte2 && c[3] == kMarks21.byte3 && c[4] == kMarks21.byte4) {
    stamped(kKind21);
  } else if ((c[2] & ~kFlagBit) == kMarks6.byte2 && c[3] == kMarks6.byte3) {
    stamped(kKind6, c[2] & kFlagBit);
    DecodeValidity(c[4], record);
  } else if (nibble == kNibble17) {
    stamped(kKind17);
  } else if (nibble == kNibble16) {
    DecodeKind16(c, record);
  } else if (c[2] == kMarks88.byte2 && c[3] == kMarks88.byte3) {
    record.kind = kKind88;
    record.stamp = DecodeCardStamp(c[4], c[6], c[5]);
    record.addressBits = {c[8], c[9], c[10]};
    record.word21 = c[11];
  } else {
    record = {};
  }
  return true;
}

}  // namespace

std::optional<CardBytes> EncodeCardRecord(const CardRecord& record) {
  const uint32_t stamp = kStampYear.Pack(record.stamp.year) | kStampMonth.Pack(record.stamp.month) |
                         kStampDay.Pack(record.stamp.day) | kStampHour.Pack(record.stamp.hour) |
                         kStampWord8.Pack(record.stamp.word8);
  const uint8_t high = ByteOf(stamp, 2);
  const uint8_t middle = ByteOf(stamp, 1);
  const uint8_t low = ByteOf(stamp, 0);
  const uint32_t address = kAddress.Pack(record.roomAddress);
  const uint32_t flag = record.flag != 0 ? kFlagBit : 0;
  const auto [building, floor, room] = record.addressBits;

  // Both take the card from byte 2 on, keep the low 8 bits of each value, and fill up with zeros.
  const auto card = [&](auto... rest) {
    return CardBytes{ByteOf(record.systemCode, 1), ByteOf(record.systemCode), ByteOf(rest)...};
  };
  const auto cardWithValidity = [&](auto byte2, auto byte3, auto... block3) {
    const auto validity = EncodeValidity(record.validityUnit, record.validityCount);
    return validity ? std::optional(card(byte2, byte3, *validity, low, middle, high, block3...))
                    : std::nullopt;
  };

  switch (record.kind) {
    case kGuest:
    case kWholeFloor:
    case kWholeBuilding:
      return cardWithValidity(address | flag, address >> 8, building, floor, room);
    case kEveryRoom:
      return cardWithValidity(kMarksEveryRoom.byte2 | flag, kMarksEveryRoom.byte3, building, floor,
                              room);
    case kKind6:
      return cardWithValidity(kMarks6.byte2 | flag, kMarks6.byte3);
    case kKind16: {
      const uint32_t mark = record.word21 & kClassMark ? kClassMarkOnCard : 0;
      return card(address | kNibble16, address >> 8,
                  kHighNibble.Pack(floor) | kLowNibble.Pack(room),
                  kByte5Of16 | mark | kLowNibble.Pack(building), 0, 0, high, low, middle);
    }
    case kKind17: {
      const uint32_t words = kKind17Word22.Pack(record.word22) | kKind17Word23.Pack(record.word23);
      return card(words | kNibble17, words >> 8, kKind17Word21.Pack(record.word21), low, middle,
                  high);
    }
    case kKind18:
      return card(flag ? kMarks18.byte2 : kNibble18, kMarks18.byte3, kMarks18.byte4, low, middle,
                  high);
    case kKind21:
      return card(kMarks21.byte2, kMarks21.byte3, kMarks21.byte4, low, middle, high);
    case kKind24:
      return card(kMarks24.byte2, building, kMarks24.byte4, low, middle, high);
    case kKind88:
      return card(kMarks88.byte2, kMarks88.byte3, high, low, middle, 0, building, floor, room,
                  record.word21);
    default:
      return std::nullopt;
  }
}

bool IsMasterKeyInDisguise(const CardRecord& record) {
  const auto card = EncodeCardRecord(record);
  CardRecord readBack{};
  return record.kind == kGuest && card && DecodeCard(*card, readBack) && readBack.kind != kGuest;
}

std::optional<CardBytes> CardBytesOf(const SPCarderFrame& reply) {
  constexpr size_t kStatusAt = 1;
  constexpr size_t kCardAt = 2;
  CardBytes card;
  // One byte more, or the last of them would be the checksum.
  if (reply.Size() <= kCardAt + card.size() || reply.At(0) != kStartByte ||
      reply.At(kStatusAt) != 0) {
    return std::nullopt;
  }
  std::copy_n(&reply.chunks.front().data[kCardAt], card.size(), card.begin());
  return card;
}

int DecodeCardRecord(const SPCarderFrame* reply, CardRecord* record) {
  if (!reply || !record) return KEYVANE_FAILED;
  *record = {};
  const auto card = CardBytesOf(*reply);
  return card && DecodeCard(*card, *record) ? KEYVANE_OK : KEYVANE_FAILED;
}

CardStamp DecodeCardStamp(uint8_t high, uint8_t middle, uint8_t low) {
  const uint32_t stamp = WordOf(high, middle, low);
  return {.year = DecodeCardYear(kStampYear.Unpack(stamp)),
          .month = kStampMonth.Unpack(stamp),
          .day = kStampDay.Unpack(stamp),
          .hour = kStampHour.Unpack(stamp),
          .word7 = 0,
          .word8 = kStampWord8.Unpack(stamp)};
}

int DecodeCardYear(int storedYear) {
  constexpr int kFirstYear = 2000;
  constexpr int kLastYear = 2127;
  constexpr int kCycle = 16;
  constexpr int kYearsBack = 4;
  constexpr int kYearsAhead = 11;

  PRExplodedTime now;
  PR_ExplodeTime(PR_Now(), PR_LocalTimeParameters, &now);
  if (now.tm_year < kFirstYear) return kFirstYear;
  if (now.tm_year > kLastYear) return kLastYear;
  for (int base = kFirstYear; base <= kLastYear; base += kCycle) {
    const int year = base + storedYear;
    if (year >= now.tm_year - kYearsBack && year <= now.tm_year + kYearsAhead) return year;
  }
  return 0;
}

}  // namespace keyvane
