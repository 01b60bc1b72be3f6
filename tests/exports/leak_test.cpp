#include "tests/support/desk_fixture.h"

namespace {

class Leaks : public DeskFixture {
 protected:
  // Ten calls, four of which fail, each at another stage.
  void Round() {
    const int nowhere[6] = {9, 9, 9, 0, KEYVANE_DAYS, 1};
    EXPECT_EQ(GuestCheckIn(port, 0, kHost, tcpPort, "Ada", kRoom), 0);
    EXPECT_EQ(ReadUserCard(port, 0, kHost, tcpPort, nullptr), 0);
    EXPECT_EQ(DumpServerDataToFile(kHost, tcpPort, dumpPath.c_str(), 3), 0);
    EXPECT_EQ(GuestCheckOut(port, 0, kHost, tcpPort, kRoom), 0);
    EXPECT_EQ(GetFirmwareVersion(port), sim::Encoder::kFirmwareVersion);
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(GuestCheckIn(port, 0, kHost, tcpPort, "Ada", nowhere), -1);
    EXPECT_EQ(GuestCheckIn(notAPort.c_str(), 0, kHost, tcpPort, "Ada", kRoom), -1);
    EXPECT_EQ(GuestCheckIn(port, 0, kHost, deaf.port, "Ada", kRoom), -1);
    EXPECT_EQ(DumpServerDataToFile(kHost, tcpPort, fullDisk.c_str(), 3), -1);

    // The simulators may live in the host, so they must not grow either.
    client.reset(lockClientInit(ClearCard, ReadCard, WriteCard));
    EXPECT_TRUE(Eventually([&] { return server.OpenConnections() == 0; }));
    server.Edit([](sim::Hotel& hotel) { hotel = SmallHotel(); });
    server.Behave({});
    encoder.Behave({});
  }

  const sim::BoundSocket deaf;
  const std::string notAPort = HostPath("/dev/null");
  const std::string fullDisk = HostPath("/dev/full");
};

TEST_F(Leaks, AThousandCallsLeaveNothingBehind) {
  Round();
  const long handles = HostHandles();
  const long heap = HostHeapBytes();
  ASSERT_GT(heap, 0);
  for (int round = 0; round < 100 && !HasFailure(); ++round) Round();
  EXPECT_EQ(HostHandles(), handles);
  // Less than a byte for each round, once the simulators' threads have come to rest.
  EXPECT_TRUE(Eventually([&] { return HostHeapBytes() - heap < 100; })) << HostHeapBytes() - heap;
}

}  // namespace
