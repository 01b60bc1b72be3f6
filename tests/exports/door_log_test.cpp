/*
 * Reads and clears the encoder's door log, and reads the firmware version from the head of the
 * same kind of answer. A complete answer is 4 bytes of head and 420 entries of 8 bytes, 3364 bytes
 * in all. The tests load the simulated encoder with entries or a whole replaced answer, make the
 * call, then compare the decoded array and the bytes sent.
 */
#include "tests/support/encoder_fixture.h"

namespace {

using Entry = std::array<int32_t, 7>;
// Decoded entries end in -1 in these tests, so an all-zero one shows that nothing was written
// there.
constexpr Entry kUntouched{};

class DoorLog : public EncoderFixture {
 protected:
  int Read(unsigned max) { return ReadDoorOpenRecord(port, 0, log.data(), max); }
  // The cast compiles only while DoorOpenRecord is exactly as large as seven 32-bit integers.
  [[nodiscard]] Entry At(size_t index) const { return std::bit_cast<Entry>(log.at(index)); }

  void AnswerWith(const char* head, size_t size) {
    // Resizing fills the answer up with zeros behind the given head.
    sim::Bytes answer = FromHex(head);
    answer.resize(size);
    encoder.Behave({.replaced = {{0, answer}}});
  }

  std::array<DoorOpenRecord, KEYVANE_DOOR_LOG_ENTRIES> log{};
};

TEST_F(DoorLog, EntriesAreDecodedUpToTheCountAskedFor) {
  sim::Bytes entries = FromHex("97 72 5E 09 7A DE BF FF");
  entries.resize(size_t{419} * 8);
  for (const uint8_t byte : FromHex("FF FF FF FF FF FF FF")) entries.push_back(byte);
  encoder.SetDoorLog(entries);

  // Asking for no entries still sends the request, but leaves the array alone.
  EXPECT_EQ(Read(0), 0);
  EXPECT_EQ(At(0), kUntouched);
  EXPECT_EQ(Wire(), Lines{"5C 03 09 C5"});

  EXPECT_EQ(Read(1), 0);
  EXPECT_EQ(At(0), (Entry{0x12EE481E, YearOf(9), 7, 21, 23, 43, -1}));
  EXPECT_EQ(At(1), kUntouched);

  encoder.Behave({.paced = true});
  EXPECT_EQ(Read(420), 0);
  EXPECT_EQ(At(1), (Entry{0, YearOf(0), 0, 0, 0, 0, -1}));
  // All-ones input shows the field widths: 15, 31, 31 and 63 are 4, 5, 5 and 6 bits. The year
  // comes out as plain 0.
  EXPECT_EQ(At(419), (Entry{0x1FFFF83F, 0, 15, 31, 31, 63, -1}));
}

TEST_F(DoorLog, TheVersionIsAtTheHeadOfACompleteAnswer) {
  // The version is the third and fourth byte, high byte first and unsigned: 01 02 gives 1 * 256 +
  // 2 = 258.
  const std::pair<const char*, int> cases[] = {{"5A A5 01 02", 258},
                                               {"5A A5 00 00", 0},
                                               {"5A A5 FF FF", 65535},
                                               {"5A A4", -1},
                                               {"5B A5", -1}};
  for (const auto& [head, version] : cases) {
    AnswerWith(head, 3364);
    EXPECT_EQ(GetFirmwareVersion(port), version) << head;
  }
  AnswerWith("A5 5A", 3364);
  EXPECT_EQ(Read(1), -1);
  EXPECT_EQ(At(0), kUntouched);
}

TEST_F(DoorLog, AnAnswerOneByteShortFailsAfterTenSeconds) {
  AnswerWith("5A A5", 3363);
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Read(1), -1); }), TakesAbout(10000));
  EXPECT_EQ(At(0), kUntouched);
}

TEST_F(DoorLog, ClearingAwaitsNoAnswer) {
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(ClearDoorOpenRecord(port), 0); }), TakesAbout(0));
  // The call returns without waiting, so the bytes may reach the encoder a little later.
  EXPECT_TRUE(Eventually([&] { return Wire() == Lines{"5C 03 06 C5"}; }));
}

}  // namespace
