// What holds for every call to the encoder, and the calls that only need the line.
#include <cstring>

#include "tests/support/encoder_fixture.h"

namespace {

using Line = EncoderFixture;

// Gives the calls a buffer of full length; no test here looks at its contents.
std::array<DoorOpenRecord, KEYVANE_DOOR_LOG_ENTRIES> gLog;

int Read(const char* port) {
  CardRecord record;
  return ReadCard(port, 0, 0, &record);
}

int Write(const char* port) {
  CardRecord record = GuestRecord();
  return WriteCard(port, 0, kAccessCode, &record);
}

int Find(const Lines& candidates) {
  char names[8][KEYVANE_PORT_NAME_SIZE] = {};
  // copy() adds no terminating zero. Shorter names end in the zeros already there, while a name of
  // the full slot size stays unterminated. There is room for eight candidates.
  for (size_t n = 0; n < candidates.size(); ++n) candidates[n].copy(names[n], sizeof names[n]);
  return FindPort(names, static_cast<int>(candidates.size()));
}

void ExpectEveryCallToFailOn(const char* port) {
  // Every call has already run when the first result is compared, so time measured around this
  // function covers all eleven.
  for (const int result :
       {Read(port), Write(port), CheckCardWritable(port, 0, 0), ClearCard(port, 0, 0),
        CCCBBB(port, 0, 1), DDDCCC(port, 0), TTTQQQ(port, 0, 0), FireBeep(port, 0, 100),
        ReadDoorOpenRecord(port, 0, gLog.data(), 1), ClearDoorOpenRecord(port),
        GetFirmwareVersion(port)}) {
    EXPECT_EQ(result, -1);
  }
}

TEST_F(Line, RunsAt9600BaudWithOneStopBitAndNoFlowControl) {
  encoder.Behave({.paced = true});
  ASSERT_EQ(Read(port), 0);
  const termios mode = encoder.Cable().Mode();
  EXPECT_EQ(cfgetospeed(&mode), B9600);
  // A pseudo-terminal always claims 8 bits without parity; each platform's own tests see to those.
  EXPECT_EQ(mode.c_cflag & (CSTOPB | CRTSCTS), 0U);
  EXPECT_EQ(mode.c_iflag & (IXON | IXOFF), 0U);
  // Shows that the watch does notice an opened port, which gives the checks for "never opened"
  // their meaning.
  EXPECT_TRUE(watch.WasEverOpened());
}

TEST_F(Line, APortThatCannotBeOpenedFailsEveryCall) {
  // The last name can be opened as a file but is no serial line.
  for (const std::string& name : {std::string(), std::string("COM99"), HostPath("/dev/null")}) {
    SCOPED_TRACE(name);
    EXPECT_THAT(MillisecondsOf([&] { ExpectEveryCallToFailOn(name.c_str()); }), TakesAbout(0));
  }
  // Starts from a filled record to show that a failed read clears it instead of leaving old
  // contents.
  CardRecord record = GuestRecord();
  EXPECT_EQ(ReadCard("COM99", 0, 0, &record), -1);
  EXPECT_EQ(Words(record), Words({}));
}

TEST_F(Line, BadArgumentsFailWithoutOpeningThePort) {
  ExpectEveryCallToFailOn(nullptr);
  char names[1][KEYVANE_PORT_NAME_SIZE] = {};
  // The name itself is good, so only the count can make the last two FindPort calls fail.
  portName.copy(names[0], sizeof names[0]);
  for (const int result :
       {ReadCard(port, 0, 0, nullptr), WriteCard(port, 0, 0, nullptr), CCCBBB(port, 0, 0),
        CCCBBB(port, 0, 2), ReadDoorOpenRecord(port, 0, nullptr, 1),
        ReadDoorOpenRecord(port, 0, gLog.data(), 421),
        ReadDoorOpenRecord(port, 0, gLog.data(), ~0U), FindPort(nullptr, 1), FindPort(names, 0),
        FindPort(names, -1)}) {
    EXPECT_EQ(result, -1);
  }
  EXPECT_FALSE(watch.WasEverOpened());
}

TEST_F(Line, TheFunctionsWithoutAnEncoderGiveTheirFixedResults) {
  EXPECT_EQ(GetMifareCardPhyID(), -1);
  EXPECT_EQ(ReadCardEx(), -1);
  EXPECT_EQ(WriteCardEx(), -1);
  // Never a possible date here: this is the real call.
  EXPECT_EQ(SetupSystemTime(2025, 12, 0, 32, 24, 0, 0, 0), -1);
  EXPECT_EQ(DestroyDriver(), 0);
  EXPECT_EQ(Read(port), 0) << "the library goes on working after DestroyDriver";
}

TEST_F(Line, RepliesAreFoundBehindNoiseAndAcrossReads) {
  // The client has to search for the reply in what it receives and keep a partial one until the
  // next read.
  encoder.Behave({.splitAt = 4, .noise = FromHex("11 22")});
  EXPECT_EQ(Write(port), 0);
  encoder.Behave({.splitAt = 1});
  EXPECT_EQ(Write(port), 0);
}

TEST_F(Line, ACorruptReplyIsNeverAccepted) {
  for (const char* reply : {"80 00 7E", "80 00 7F 55", "11 22 33"}) {
    encoder.Behave({.replaced = {{0, FromHex(reply)}}});
    EXPECT_EQ(CheckCardWritable(port, 0, 0), -1) << reply;
    EXPECT_TRUE(Eventually([&] { return Wire().size() == 1; })) << reply;
  }
  encoder.Behave({});
  // Bytes left over from the bad replies must not be taken for the answer to a later call.
  EXPECT_EQ(Read(port), 0);
}

TEST_F(Line, SilenceEndsEachCallAfterItsOwnTimeOut) {
  encoder.Behave({.silentFrom = 0});
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(CheckCardWritable(port, 0, 0), -1); }),
              TakesAbout(200));
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Find({port}), -1); }), TakesAbout(1000));

  // Messages 0 and 1 are answered and message 2 is not, so the write stops with three messages
  // sent.
  encoder.Behave({.silentFrom = 2});
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Write(port), -1); }), TakesAbout(3000));
  EXPECT_EQ(Wire().size(), 3U);
}

TEST_F(Line, AnEncoderUnpluggedPartWayFailsTheCall) {
  encoder.Behave({.unplugAt = 2});
  // The lost encoder is not noticed at once; the write ends by its usual time-out of three
  // seconds.
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Write(port), -1); }), TakesAbout(3000));
  EXPECT_EQ(Read(port), -1);
}

TEST_F(Line, CallsFromSeveralThreadsTakeTurns) {
  {
    std::vector<std::jthread> threads;
    threads.reserve(6);
    for (int n = 0; n < 6; ++n) threads.emplace_back([&] { EXPECT_EQ(Read(port), 0); });
  }
  Lines expected;
  for (int n = 0; n < 6; ++n) {
    // One read is these four messages. Six unbroken groups show that no other call gets in
    // between.
    expected.insert(expected.end(), {"02 05", "16 01 00 00 00 00", "02 05", "15"});
  }
  EXPECT_EQ(Messages(), expected);
}

TEST_F(Line, FindPortGivesTheFirstPortThatAnswers) {
  const sim::PseudoTerminal silent;
  const std::string unterminated(KEYVANE_PORT_NAME_SIZE, 'x');
  // The result counts from 0: the first three candidates cannot be opened or do not answer, so it
  // is 3. The single probe on the wire shows that the second mention of the port is not tried.
  EXPECT_EQ(Find({"COM99", unterminated, HostPath(silent.path), port, port}), 3);
  EXPECT_EQ(Wire(), Lines{"80 02 05 78"});

  // This slot is the whole array and has no terminating zero, so a search for one must stop at the
  // slot's end or it would read past the array.
  char lastSlot[1][KEYVANE_PORT_NAME_SIZE];
  std::memset(lastSlot, 'x', sizeof lastSlot);
  EXPECT_EQ(FindPort(lastSlot, 1), -1);
}

TEST_F(Line, ABeepTravelsInTenthsOfASecondAndAwaitsNoAnswer) {
  // The duration is divided by 100 towards zero and cut to one byte: 250 gives 2, 99 gives 0,
  // 25600 gives 256 and so 00, and -150 gives -1, sent as FF.
  const std::pair<int, const char*> cases[] = {
      {250, "80 0E 02 6F"}, {99, "80 0E 00 71"}, {25600, "80 0E 00 71"}, {-150, "80 0E FF 72"}};
  for (const auto& beep : cases) {
    encoder.Behave({});
    EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(FireBeep(port, 0, beep.first), 0); }),
                TakesAbout(0));
    EXPECT_TRUE(Eventually([&] { return Wire() == Lines{beep.second}; })) << beep.first;
  }
}

}  // namespace
