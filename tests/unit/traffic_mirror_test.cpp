#include "driver/traffic_mirror.h"

#include "driver/driver.h"
#include "tests/support/encoder_fixture.h"

namespace keyvane {
namespace {

// Keeps what it is sent, yet reports failure, which must not stop the mirror.
class Recorder : public TSocketComm {
 public:
  explicit Recorder(std::vector<sim::Bytes>& packets) : TSocketComm(nullptr), packets(packets) {}

  int Send(const void* buf, int len) override {
    const auto* bytes = static_cast<const uint8_t*>(buf);
    packets.emplace_back(bytes, bytes + len);
    return 0;
  }

 private:
  std::vector<sim::Bytes>& packets;
};

class Mirror : public EncoderFixture {
 protected:
  std::vector<sim::Bytes> packets;
};

TEST_F(Mirror, CopiesBothDirectionsUntilTheDriverIsDestroyed) {
  gSpy = new TSpyCode(std::make_unique<Recorder>(packets));
  CardRecord record;
  ASSERT_EQ(ReadCard(port, 0, 0, &record), 0);
  ASSERT_EQ(packets.size(), 8U);
  EXPECT_EQ(ToHex(packets[1]), "70 32 00 00 00 00 00 00 03 00 00 00 80 00 7F");
  EXPECT_EQ(ToHex(packets[6]), "6F 32 00 00 00 00 00 00 03 00 00 00 80 15 6A");

  ASSERT_NE(GetFirmwareVersion(port), -1);
  EXPECT_EQ(ToHex(packets.at(8)), "6F 32 00 00 00 00 00 00 04 00 00 00 5C 03 09 C5");
  EXPECT_THAT(ToHex(packets.at(9)),
              testing::StartsWith("70 32 00 00 00 00 00 00 F4 01 00 00 5A A5"));

  EXPECT_EQ(DestroyDriver(), 0);
  EXPECT_EQ(gSpy, nullptr);
}

TEST_F(Mirror, CutsLongTrafficIntoPiecesOf500Bytes) {
  TSpyCode mirror(std::make_unique<Recorder>(packets));
  sim::Bytes bytes(1001);
  bytes.back() = 0xEE;
  mirror.MirrorSent({});
  mirror.MirrorSent(std::span(bytes).first(500));
  mirror.MirrorSent(bytes);
  using testing::SizeIs;
  ASSERT_THAT(packets, testing::ElementsAre(SizeIs(512), SizeIs(512), SizeIs(512), SizeIs(13)));
  EXPECT_EQ(ToHex(packets.back()), "6F 32 00 00 00 00 00 00 01 00 00 00 EE");

  TSpyCode(nullptr).MirrorReceived(bytes);
}

}  // namespace
}  // namespace keyvane
