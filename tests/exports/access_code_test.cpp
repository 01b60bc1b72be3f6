#include <functional>

#include "settings.h"
#include "tests/support/encoder_fixture.h"

namespace {

using AccessCode = EncoderFixture;

// The two build settings, as they appear on the wire.
const std::string kPattern = ToHex(std::bit_cast<std::array<uint8_t, 4>>(keyvane::kTestPattern));
const std::string kCode = ToHex(std::bit_cast<std::array<uint8_t, 4>>(keyvane::kCardCode));

TEST_F(AccessCode, CCCBBBBlanksTheCardAndProvesItWritable) {
  InsertCard(kGuestCard);
  EXPECT_EQ(CCCBBB(port, kAccessCode, 1), 0);
  EXPECT_EQ(Messages(), (Lines{"02 05", "16 07 44 33 22 11", "02 05", "15",  //
                               "02 05", "14 03 02", "17 01 44 33 22 11 01 00 00 00",
                               "17 02 44 33 22 11 00 00 00 00", "17 03 44 33 22 11 00 00 00 00",  //
                               "02 05", "17 03 44 33 22 11 " + kPattern, "02 05", "15",           //
                               "02 05", "17 03 44 33 22 11 00 00 00 00", "02 05", "15"}));
  EXPECT_EQ(CardContents(), "01 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(AccessCode, DDDCCCResetsTheCard) {
  InsertCard(kGuestCard);
  EXPECT_EQ(DDDCCC(port, kAccessCode), 0);
  EXPECT_EQ(Messages(), (Lines{"02 05", "17 00 44 33 22 11 00 00 00 00", "02 05", "14 07 00",
                               "16 01 00 00 00 00", "16 02 00 00 00 00", "16 03 00 00 00 00",
                               "16 04 00 00 00 00", "16 05 00 00 00 00", "16 06 00 00 00 00",
                               "16 07 00 00 00 00",                       //
                               "02 05", "16 02 " + kCode, "02 05", "15",  //
                               "02 05", "16 02 00 00 00 00", "02 05", "15"}));
}

TEST_F(AccessCode, TTTQQQInvertsBlockThreeAndPutsItBack) {
  InsertCard(kGuestCard);
  EXPECT_EQ(TTTQQQ(port, 99, kAccessCode), 0);
  EXPECT_EQ(Messages(), (Lines{"02 05", "15",                                            //
                               "02 05", "16 03 FB FB FB FF", "02 05", "15",              //
                               "02 05", "17 03 44 33 22 11 FB FB FB FF", "02 05", "15",  //
                               "02 05", "17 03 44 33 22 11 04 04 04 00", "02 05", "15"}));
  EXPECT_EQ(CardContents(), kGuestCard);
}

TEST_F(AccessCode, EachRoutineStopsAtTheFirstStepThatDoesNotHold) {
  using Routine = std::function<int(uint32_t)>;
  const Routine c = [&](uint32_t code) { return CCCBBB(port, code, 1); };
  const Routine d = [&](uint32_t code) { return DDDCCC(port, code); };
  const Routine t = [&](uint32_t code) { return TTTQQQ(port, 0, code); };
  const auto reply = [](size_t message, const std::string& data) {
    return sim::Behaviour{.replaced = {{message, Reply(data)}}};
  };
  const auto zeros = [](size_t count) { return ToHex(sim::Bytes(count)) + " "; };

  const struct {
    const char* name;
    const Routine& routine;
    sim::Behaviour behaviour;
    size_t messages;
    int result = -1;
    uint32_t code = kAccessCode;
  } cases[] = {
      {"CCCBBB, wrong code", c, {}, 4, -1, 7},
      {"CCCBBB, 16 bytes do not show a zero code", c, reply(3, zeros(14)), 4, -1, 0},
      {"CCCBBB, pattern not taken", c, {.ignoreWriteAt = 10}, 13},
      {"CCCBBB, zeros not taken", c, {.ignoreWriteAt = 14}, 17},
      {"CCCBBB, short read-back of the zeros", c, reply(16, "00"), 17},
      {"CCCBBB, a checksum of 0 as the last zero", c, reply(16, "00 7F " + zeros(10)), 17},
      {"CCCBBB, the shortest sound read-back", c, reply(16, zeros(13)), 17, 0},
      {"DDDCCC, wrong code", d, {}, 15, -1, 7},
      {"DDDCCC, block 2 not zeros", d, reply(18, zeros(8) + "01"), 19},
      {"DDDCCC, a denied read counts as zeros", d, reply(18, "00"), 19, 0},
      {"TTTQQQ, 16 bytes", t, reply(1, zeros(14)), 2},
      {"TTTQQQ, byte 30 above 3", t, reply(1, zeros(29) + "04"), 2},
      {"TTTQQQ, changed without the code", t, reply(5, zeros(9) + "FF FF FF FF"), 6},
      {"TTTQQQ, a denied read counts as zeros", t, reply(5, "00"), 14, 0},
      {"TTTQQQ, wrong code", t, {}, 10, -1, 7},
      {"TTTQQQ, not put back", t, {.ignoreWriteAt = 11}, 14},
      {"TTTQQQ, short read-back of the zeros", t, reply(13, "00"), 14},
      {"TTTQQQ, silence", t, {.silentFrom = 7}, 8},
  };
  for (const auto& each : cases) {
    InsertCard(kBlankCard);
    encoder.Behave(each.behaviour);
    EXPECT_EQ(each.routine(each.code), each.result) << each.name;
    EXPECT_EQ(Wire().size(), each.messages) << each.name;
  }
}

TEST_F(AccessCode, TTTQQQTakesNoShortReplyForAnInvertedBlockOfZeros) {
  InsertCard("00 00 00 00 00 00 00 00 FF FF FF FF");
  encoder.Behave({.replaced = {{9, Reply("00")}}});
  EXPECT_EQ(TTTQQQ(port, 0, kAccessCode), -1);
  EXPECT_EQ(Wire().size(), 10U);
}

}  // namespace
