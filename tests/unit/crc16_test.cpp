/*
 * Checks the Modbus checksum on the digits 1 to 9, with its bytes swapped, and on no data.
 */
#include "driver/crc16.h"

#include <gmock/gmock.h>

#include "tests/support/hex.h"

namespace keyvane {
namespace {

TEST(Crc16, GivesTheStandardCheckValueLowByteFirst) {
  auto bytes = FromHex("31 32 33 34 35 36 37 38 39 00 00");
  // The usual check value is 0x4B37. The function returns it byte-swapped, and it is stored as 37
  // 4B.
  EXPECT_EQ(Crc16Modbus(bytes.data(), 9), 0x374B);
  AppendCrc16Modbus(bytes.data(), 9);
  EXPECT_THAT(ToHex(bytes), testing::EndsWith("39 37 4B"));
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 11), 1);
  std::swap(bytes[9], bytes[10]);
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 11), 0);

  EXPECT_EQ(Crc16Modbus(nullptr, 0), -1);
  // With no data, the two bytes of -1 overwrite the first two digits.
  AppendCrc16Modbus(bytes.data(), 0);
  EXPECT_THAT(ToHex(bytes), testing::StartsWith("FF FF 33"));
  EXPECT_EQ(CheckCrc16Modbus(bytes.data(), 2), 0);
}

}  // namespace
}  // namespace keyvane
