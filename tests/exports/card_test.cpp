#include <map>

#include "tests/support/encoder_fixture.h"

namespace {

using Card = EncoderFixture;

// Words of a record, by number.
using WordValues = std::map<size_t, int32_t>;

CardRecord With(CardRecord record, const WordValues& changes) {
  auto words = Words(record);
  for (const auto& [word, value] : changes) words.at(word) = value;
  return std::bit_cast<CardRecord>(words);
}

// What every kind carries. As bytes, the stamp is 9C (high), FD (middle), FB (low).
CardRecord Stamped(int32_t kind) {
  return With({}, {{0, 0xABCD}, {1, kind}, {3, YearOf(9)}, {4, 12}, {5, 31}, {6, 23}, {8, 59}});
}

TEST_F(Card, WritingReadingAndClearingSendExactlyTheseBytes) {
  CardRecord record = GuestRecord();
  EXPECT_EQ(WriteCard(port, 0, kAccessCode, &record), 0);
  EXPECT_EQ(Wire(),
            (Lines{"80 02 05 78", "80 17 01 44 33 22 11 12 34 51 01 25",
                   "80 17 02 44 33 22 11 E1 1E 4A 99 DA", "80 17 03 44 33 22 11 04 04 04 00 AF",
                   "80 16 01 00 00 00 00 68", "80 02 05 78", "80 15 6A"}));
  EXPECT_EQ(Words(record), Words(GuestRecord()));

  encoder.Behave({});
  record.spare[5] = 77;
  EXPECT_EQ(ReadCard(port, 0, kAccessCode, &record), 0);
  EXPECT_EQ(Wire(), (Lines{"80 02 05 78", "80 16 01 00 00 00 00 68", "80 02 05 78", "80 15 6A"}));
  EXPECT_EQ(Words(record), Words(GuestRecord()));

  encoder.Behave({});
  EXPECT_EQ(ClearCard(port, 0, kAccessCode), 0);
  EXPECT_EQ(Messages(),
            (Lines{"02 05", "16 01 00 00 00 00", "02 05", "15",  //
                   "02 05", "17 01 44 33 22 11 00 00 00 00", "17 02 44 33 22 11 00 00 00 00",
                   "17 03 44 33 22 11 00 00 00 00", "02 05", "16 01 00 00 00 00", "02 05", "15"}));
  EXPECT_EQ(CardContents(), kBlankCard);
}

TEST_F(Card, TheWithUiTwinsDoTheSame) {
  CardRecord record = GuestRecord();
  EXPECT_EQ(WriteCardWithUI(port, 0, kAccessCode, &record), 0);
  EXPECT_EQ(CardContents(), kGuestCard);
  EXPECT_EQ(ClearCardWithUI(port, 0, kAccessCode), 0);
  EXPECT_EQ(CardContents(), kBlankCard);
}

TEST_F(Card, EveryKindIsWrittenInItsLayoutAndReadBack) {
  const struct {
    int32_t kind;
    WordValues written;
    std::string bytes;       // from byte 2 on
    WordValues readAs = {};  // where reading differs
  } cases[] = {
      {1,
       {{2, 0x2A5}, {10, 0}, {11, 3}, {18, 3}, {19, 4}, {20, 5}},
       "50 2A E3 FB FD 9C 03 04 05 00"},
      {1,
       {{2, 0x7123}, {10, 2}, {11, 63}, {12, 7}, {18, 4}, {19, 4}, {20, 4}, {7, 9}},
       "31 12 BF FB FD 9C 04 04 04 00",
       {{2, 0x123}, {12, 1}, {7, 0}}},
      {22,
       {{2, 0x12F}, {10, 1}, {11, 15}, {18, 4}, {19, 4}, {20, 4}},
       "F0 12 CF FB FD 9C 04 04 04 00"},
      {23,
       {{2, 0x1FF}, {10, 3}, {11, 63}, {18, 4}, {19, 4}, {20, 4}},
       "F0 1F 7F FB FD 9C 04 04 04 00"},
      {2,
       {{2, 5}, {10, 2}, {12, 1}, {18, 2}, {19, 4}, {20, 6}},
       "F1 FF 80 FB FD 9C 02 04 06 00",
       {{2, 0xFFF}}},
      {6, {{10, 3}, {11, 5}, {18, 4}}, "F4 FF 45 FB FD 9C 00 00 00 00", {{18, 0}}},
      {6, {{10, 1}, {11, 2}, {12, 1}}, "F5 FF C2 FB FD 9C 00 00 00 00"},
      {16,
       {{2, 0x2BF}, {18, 3}, {19, 4}, {20, 5}, {21, 5}},
       "FC 2B 45 B3 00 00 9C FB FD 00",
       {{18, 0}, {19, 0}, {20, 0}, {21, 6}}},
      {16,
       {{2, 0x3FF}, {18, 3}, {19, 4}, {20, 5}, {21, 2}},
       "FC 3F 45 A3 00 00 9C FB FD 00",
       {{18, 0}, {19, 0}, {20, 0}, {21, 1}}},
      {17,
       {{21, 0xD}, {22, 0x35}, {23, 0x6A}},
       "A9 56 05 FB FD 9C 00 00 00 00",
       {{21, 0}, {22, 0}, {23, 0}}},
      {18, {{10, 9}, {11, 999}}, "02 00 E3 FB FD 9C 00 00 00 00", {{10, 0}, {11, 0}}},
      {18, {{12, 1}}, "AB 00 E3 FB FD 9C 00 00 00 00"},
      {21, {}, "9B E5 C7 FB FD 9C 00 00 00 00"},
      {24, {{18, 0x1A7}}, "7B A7 C7 FB FD 9C 00 00 00 00", {{18, 0}}},
      {88, {{18, 1}, {19, 2}, {20, 0x80}, {21, -1}}, "1D 80 9C FB FD 00 01 02 80 FF", {{21, 255}}},
  };
  for (const auto& [kind, written, bytes, readAs] : cases) {
    SCOPED_TRACE("kind " + std::to_string(kind) + ": " + bytes);
    CardRecord record = With(Stamped(kind), written);
    EXPECT_EQ(WriteCard(port, 0, kAccessCode, &record), 0);
    EXPECT_EQ(CardContents(), "AB CD " + bytes);
    CardRecord read{};
    EXPECT_EQ(ReadCard(port, 0, 0, &read), 0);
    EXPECT_EQ(Words(read), Words(With(record, readAs)));
  }
}

TEST_F(Card, ABlankOrUnrecognisedCardReadsAsZeros) {
  for (const std::string start : {"00 00 00 00 00 00", "07 01 E1 1E 4A 99", "0F 01 E1 1E 4A 99",
                                  "02 01 E3 1E 4A 99", "AB 01 E3 1E 4A 99", "7B 00 C6 1E 4A 99",
                                  "9B E4 C7 1E 4A 99", "F4 FE E1 1E 4A 99", "1D 81 99 1E 4A 00"}) {
    InsertCard("12 34 " + start + " 04 04 04 00");
    CardRecord record = GuestRecord();
    EXPECT_EQ(ReadCard(port, 0, 0, &record), 0) << start;
    EXPECT_EQ(Words(record), Words({})) << start;
  }
}

TEST_F(Card, WildcardsDecideTheKindWhateverTheWidths) {
  const std::tuple<std::string, std::string, int> cases[] = {
      {"F0 F2", "04 04 04", -1},  // any building and room, but one floor
      {"10 2F", "04 04 04", -1},  // any floor, but one room
      {"10 F2", "04 04 04", -1},  // any building, but one room
      {"50 01", "00 00 00", 2},   // no width counts as a wildcard
      {"F0 FF", "05 04 04", 23},  // the thirteenth bit is 0
      {"F0 FF", "20 20 20", 1},  {"F0 FF", "FF FF FF", 1},
  };
  for (const auto& [address, widths, kind] : cases) {
    InsertCard(
        (std::ostringstream() << "12 34 " << address << " E1 1E 4A 99 " << widths << " 00").str());
    CardRecord record{};
    EXPECT_EQ(ReadCard(port, 0, 0, &record) == 0 ? record.kind : -1, kind) << address << widths;
  }
}

TEST_F(Card, AReplyWithoutACardFailsTheReadAndTheWrite) {
  const std::string card = kGuestCard;
  const std::pair<std::string, int> cases[] = {
      {"00 " + card, 0}, {"01 " + card, -1}, {"00 " + card.substr(0, 32), -1}, {"", -1}};
  for (const auto& [data, result] : cases) {
    CardRecord record = GuestRecord();
    encoder.Behave({.replaced = {{6, Reply(data)}, {10, Reply(data)}}});
    EXPECT_EQ(WriteCard(port, 0, kAccessCode, &record), result) << data;
    EXPECT_EQ(ReadCard(port, 0, 0, &record), result) << data;
    EXPECT_EQ(record.kind, result == 0 ? 1 : 0) << data;
  }
}

TEST_F(Card, TheQuickCheckTellsWhetherAReadWouldSucceed) {
  // On a busy machine the simulator may miss its 200 ms.
  EXPECT_TRUE(Eventually([&] { return CheckCardWritable(port, 0, 0) == 0; }));
  InsertCard("12 34 F0 F2 E1 1E 4A 99 04 04 04 00");
  EXPECT_EQ(CheckCardWritable(port, 0, 0), -1);
}

TEST_F(Card, ARecordThatNoCardCanHoldIsRefusedBeforeThePortIsOpened) {
  const WordValues cases[] = {{{0, 0}},
                              {{1, 0}},
                              {{1, 5}},
                              {{1, 89}},
                              {{10, 4}},
                              {{10, -1}},
                              {{11, -1}},
                              {{10, 0}, {11, 4}},
                              {{10, 1}, {11, 16}},
                              {{10, 2}, {11, 64}},
                              {{10, 3}, {11, 64}},
                              {{1, 2}, {10, 7}},
                              {{1, 6}, {11, 4}},
                              {{1, 22}, {11, 4}},
                              {{1, 23}, {11, 4}}};
  for (const WordValues& changes : cases) {
    CardRecord record = With(GuestRecord(), changes);
    EXPECT_EQ(WriteCard(port, 0, kAccessCode, &record), -1) << testing::PrintToString(changes);
  }
  EXPECT_FALSE(watch.WasEverOpened());
}

TEST_F(Card, AWriteOrClearThatTheCardIgnoredFails) {
  CardRecord record = GuestRecord();
  for (size_t block = 1; block <= 3; ++block) {
    InsertCard(kBlankCard);
    encoder.Behave({.ignoreWriteAt = block});
    EXPECT_EQ(WriteCard(port, 0, kAccessCode, &record), -1) << block;

    InsertCard(kGuestCard);
    encoder.Behave({.ignoreWriteAt = 4 + block});
    EXPECT_EQ(ClearCard(port, 0, kAccessCode), -1) << block;
  }

  InsertCard(kGuestCard);
  encoder.Behave({});
  EXPECT_EQ(ClearCard(port, 0, kAccessCode + 1), -1);
  EXPECT_EQ(CardContents(), kGuestCard);

  encoder.Behave({.replaced = {{11, Reply("00")}}});
  EXPECT_EQ(ClearCard(port, 0, kAccessCode), -1) << "a short read-back is no proof of zeros";
}

TEST_F(Card, ACardThatCannotBeReadIsNotCleared) {
  InsertCard("12 34 F0 F2 E1 1E 4A 99 04 04 04 00");
  EXPECT_EQ(ClearCard(port, 0, kAccessCode), -1);
  EXPECT_EQ(Wire().size(), 4U);
}

}  // namespace
