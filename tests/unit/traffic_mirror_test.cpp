#include "driver/traffic_mirror.h"

#include "driver/crc16.h"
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
  ASSERT_EQ(CheckCardWritable(port, 0, 0), 0);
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

TEST(Crc16, GivesTheStandardCheckValueLowByteFirst) {
  sim::Bytes bytes = FromHex("31 32 33 34 35 36 37 38 39 00 00");
  EXPECT_EQ(Crc16Modbus(bytes.data(), 9), 0x374B);
  AppendCrc16Modbus(bytes.data(), 9);
  EXPECT_THAT(ToHex(bytes), testing::EndsWith("39 37 4B"));
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 11), 1);
  std::swap(bytes[9], bytes[10]);
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 11), 0);

  EXPECT_EQ(Crc16Modbus(nullptr, 0), -1);
  AppendCrc16Modbus(bytes.data(), 0);
  EXPECT_THAT(ToHex(bytes), testing::StartsWith("FF FF 33"));
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 2), 0);
}

}  // namespace
}  // namespace keyvane
