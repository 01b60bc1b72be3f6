// Between a CardRecord and the 12 bytes on a card. docs/internals.md has the layouts as a table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "driver/frame.h"
#include "keyvane.h"

namespace keyvane {

static_assert(sizeof(CardRecord) == 120);

using CardBytes = std::array<uint8_t, 12>;

// Nothing for a record that a card cannot hold: an unknown kind, or a validity out of range.
std::optional<CardBytes> EncodeCardRecord(const CardRecord& record);

// True for a guest's record whose card would read back as the key to a floor, a building or every
// room.
bool IsMasterKeyInDisguise(const CardRecord& record);

// The card in the reply to a card-data message. Nothing if the encoder did not deliver one.
std::optional<CardBytes> CardBytesOf(const SPCarderFrame& reply);

// 0 with the card in `record`, which is all zeros for a blank or unrecognised card. -1 if the
// reply holds no card, or one whose address fits no kind.
int DecodeCardRecord(const SPCarderFrame* reply, CardRecord* record);

CardStamp DecodeCardStamp(uint8_t high, uint8_t middle, uint8_t low);

// Cards hold the year modulo 16. Gives the year that lies from 4 years back to 11 ahead, or 0.
int DecodeCardYear(int storedYear);

}  // namespace keyvane
