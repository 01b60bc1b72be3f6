// What the exports cannot show of the codec, the engine and the requests.
#include "driver/exchange.h"

#include <sys/file.h>

#include "driver/beep.h"
#include "driver/card_requests.h"
#include "driver/codec.h"
#include "driver/driver.h"
#include "driver/messages.h"
#include "tests/support/encoder_fixture.h"
#include "tests/unit/clocks.h"

namespace keyvane {
namespace {

class Exchange : public EncoderFixture {
 protected:
  // The driver keeps this state in globals, so whatever one test left behind would reach the next.
  void TearDown() override {
    EXPECT_EQ(gExchangeState, ExchangeState::kIdle);
    EXPECT_EQ(gRxCount, 0U);
    EXPECT_EQ(gReplyTimeoutMs, 3000U);
    EXPECT_FALSE(gSendTime || gRecvTime);
    EncoderFixture::TearDown();
  }
};

TEST(Codec, CutsASoundReplyIntoChunksAndLeavesThemOnABadOne) {
  SPCarderFrame frame;
  // Reply adds a start byte and a checksum, hence size - 2 bytes of data. A chunk holds 16 bytes,
  // so 17 need a second one. The data is all zeros, which makes the last byte 0xFF - 0x80 = 0x7F.
  for (const size_t size : {2U, 16U, 17U}) {
    EXPECT_EQ(gCodec->Decode(frame, Reply(ToHex(sim::Bytes(size - 2)))), size);
    EXPECT_TRUE(frame.valid);
    EXPECT_EQ(frame.chunks.size(), size == 17 ? 2U : 1U);
    EXPECT_EQ(frame.At(size - 1), 0x7F);
  }
  // Nothing at all, a lone start byte, a wrong checksum, and a right checksum behind a wrong start
  // byte. Each leaves the 17 bytes of the last good reply in the frame, though no longer valid.
  for (const char* bad : {"", "80", "80 80", "81 7E"}) {
    EXPECT_EQ(gCodec->Decode(frame, FromHex(bad)), 0U) << bad;
    EXPECT_EQ(frame.Size(), 17U);
  }
  EXPECT_EQ(gCodec->Encode(frame, gTxBuffer), 0U) << "the frame is no longer valid";
}

TEST(Requests, AFailedBuildTouchesNothing) {
  SPCarderFrame frame;
  CardRecord record = GuestRecord();
  // Starts out non-zero, so that a build which cleared or filled it before failing would show.
  CardBytes expected{1};
  EXPECT_EQ(BuildReadCardRequest(nullptr), -1);
  EXPECT_EQ(BuildClearCardRequest(&frame, 0, nullptr, &expected), -1);
  EXPECT_EQ(BuildWriteCardRequest(&frame, 0, &record, nullptr), -1);
  // The other arguments are now good, so the refusal can come only from this count.
  record.validityCount = 4;
  EXPECT_EQ(BuildWriteCardRequest(&frame, 0, &record, &expected), -1);
  EXPECT_FALSE(frame.valid);
  EXPECT_TRUE(frame.chunks.empty());
  EXPECT_EQ(expected, CardBytes{1});
}

TEST_F(Exchange, AReplyThatBrokeOffIsDroppedAfterTwoSeconds) {
  EncoderLink link(port);
  ASSERT_TRUE(link.port.Open());
  // A start byte and one byte of data, with no sound checksum to end them.
  encoder.Behave({.replaced = {{0, FromHex("80 01")}}});
  // Must outlast the thread's four seconds, or the exchange would give up before the good reply
  // comes.
  const ScopedReplyTimeout timeout(6000);
  const std::jthread late([&] {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    // A whole reply, since 0xFF - 0x80 - 0x02 = 0x7D. Were the two stale bytes still held, it
    // would be read as their continuation and 0x02 would not be at index 1.
    EXPECT_EQ(write(encoder.Cable().device, "\x80\x02\x7D", 3), 3);
  });
  EXPECT_TRUE(link.Run({kOpening}));
  EXPECT_EQ(link.reply.At(1), 0x02);
}

TEST_F(Exchange, EachMessageHasATimeOutOfItsOwn) {
  EncoderLink link(port);
  ASSERT_TRUE(link.port.Open());
  encoder.Behave({.splitAt = 1});
  const ScopedReplyTimeout timeout(1000);
  // Together the fifteen take longer than the 1000 ms allowed, so a single limit for the whole run
  // would make it fail.
  for (int n = 0; n < 15; ++n) link.request.Append({kOpening});
  // A missing reply frame is refused, and the request has to survive that, because the timed run
  // sends it.
  EXPECT_FALSE(RunExchangeChecked(&link.port, &link.request, nullptr));
  EXPECT_GT(MillisecondsOf(
                [&] { EXPECT_TRUE(RunExchangeChecked(&link.port, &link.request, &link.reply)); }),
            1000);
  EXPECT_TRUE(link.request.chunks.empty());
}

TEST_F(Exchange, AWaitAcrossAWrapOfTheClockEndsOnTime) {
  encoder.Behave({.silentFrom = 0});
  // The wrap falls in the middle of the 200 ms wait. The deadline is then a small number just past
  // zero, which a plain comparison would take for long gone.
  const IntervalClockWrapsIn clock(100);
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(CheckCardWritable(port, 0, 0), -1); }),
              TakesAbout(200));
}

TEST_F(Exchange, TheQuickCallsGiveUpOneStepAfterTheirOwnTimeOuts) {
  encoder.Behave({.silentFrom = 0});
  // Time moves only when it is read, so the waits can be compared exactly: 200 ms or 1000 ms, plus
  // the one step of 10 that goes past the limit. The return value is worked out before the clock
  // object is destroyed.
  const auto waitOf = [](const auto& call) {
    const IntervalClockStepsBy clock(10);
    EXPECT_EQ(call(), -1);
    return IntervalClockStepsBy::ElapsedMs();
  };
  char names[1][KEYVANE_PORT_NAME_SIZE]{};
  portName.copy(names[0], sizeof names[0] - 1);
  EXPECT_EQ(waitOf([&] { return CheckCardWritable(port, 0, 0); }), 210U);
  EXPECT_EQ(waitOf([&] { return FindPort(names, 1); }), 1010U);
}

TEST_F(Exchange, ABeepThatCouldNotBeWrittenFails) {
  encoder.Behave({.unplugAt = 0});
  EncoderLink link(port);
  ASSERT_TRUE(link.port.Open());
  // The first beep still gets written. The device goes away in the simulator's own time, so the
  // failure is waited for.
  EXPECT_TRUE(SendBeep(link.port, link.request, link.reply, 100));
  EXPECT_TRUE(Eventually([&] { return !SendBeep(link.port, link.request, link.reply, 100); }));
}

TEST_F(Exchange, APortThatAnotherProgramHoldsIsLeftAlone) {
  // A flock belongs to the open file description and not to the process, so this one shuts out the
  // driver's own opening of the device just as another program's would.
  ASSERT_EQ(flock(encoder.Cable().keepAlive, LOCK_EX), 0);
  EXPECT_EQ(CheckCardWritable(port, 0, 0), -1);
  EXPECT_TRUE(Wire().empty());
}

TEST_F(Exchange, TheDoorLogLeavesNothingInTheBuffer) {
  EXPECT_EQ(GetFirmwareVersion(port), sim::Encoder::kFirmwareVersion);
  EXPECT_EQ(gRxCount, 0U);
}

}  // namespace
}  // namespace keyvane
