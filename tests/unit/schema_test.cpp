#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "Protobuf.pb.h"
#include "tests/support/hex.h"

namespace vorasi::keyvane {
namespace {

TEST(Schema, IsRegisteredUnderItsFileName) {
  const auto* file =
      google::protobuf::DescriptorPool::generated_pool()->FindFileByName("Protobuf.proto");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->message_type_count(), 46);
  EXPECT_EQ(file->message_type(0)->full_name(), "vorasi.keyvane.Result");
  EXPECT_EQ(file->message_type(45)->full_name(), "vorasi.keyvane.RPCMessage");
  EXPECT_EQ(RPCMessage().cot(), RPCMessage::Spont);
}

TEST(Schema, PutsTheAgreedBytesOnTheWire) {
  const std::pair<const char*, const char*> cases[] = {
      {"id: 0 dir: C2S type: Connect cot: Act connectRequest { name: 'a' password: 'bc' }",
       "08 00 10 00 18 01 20 06 32 07 0A 01 61 12 02 62 63"},
      {"dir: S2C type: UpdateObjects cot: Introgen result { error: InvalidUserOrPassword }",
       "10 01 18 05 20 14 2A 03 08 D3 0F"},
      {"connectResponse {} sysCtrlRequest { ctrlCode: 0 } sysCtrlResponse {}",
       "3A 00 72 02 08 00 7A 00"},
      {"mainCfgResponse { mainCfgs { id: 1 agentIdCabinetLock: 2 seqIdDoorLock: 3"
       " driverDoorLock: 4 defCheckOutHourDoorLock: 5 agentIdDoorLock: 6 } }",
       "4A 0F 0A 0D 08 01 50 02 60 03 68 04 78 05 98 01 06"},
      {"lockCabinetLockRequest { locks { id: -1 state: 1 } }",
       "D2 01 0F 12 0D 08 FF FF FF FF FF FF FF FF FF 01 50 01"},
      {"lockTypeCabinetLockResponse { lockTypes { maxNumOfMates: 5 } }", "FA 01 04 0A 02 30 05"},
      {"buildingDoorLockRequest { withConditions: false offset: 0 limit: 800 }",
       "C2 02 07 08 00 18 00 20 A0 06"},
      {"operationRecordDoorLockResponse { operationRecords {"
       " status: 1 ext2: 1 lock {} numOfBuildingBits: 4 numOfLockBits: 4 } }",
       "FA 02 10 0A 0E 58 01 80 01 01 EA 01 00 F0 01 04 80 02 04"},
  };
  google::protobuf::TextFormat::Parser parser;
  parser.AllowPartialMessage(true);
  for (const auto& [text, bytes] : cases) {
    RPCMessage message;
    ASSERT_TRUE(parser.ParseFromString(text, &message));
    EXPECT_EQ(ToHex(message.SerializePartialAsString()), bytes) << text;
  }
}

TEST(Schema, RejectsMissingRequiredFieldsAndUndeclaredEnumValues) {
  const std::string header = "08 01 10 01 18 02 20 07 ";
  const std::tuple<const char*, std::string, bool> cases[] = {
      {"the header alone", header, true},
      {"an undeclared field", header + "88 01 01", true},
      {"no id", "10 01 18 02 20 07", false},
      {"dir 2", "08 01 10 02 18 02 20 07", false},
      {"type 6", "08 01 10 01 18 06 20 07", false},
      {"cot 8", "08 01 10 01 18 02 20 08", false},
      {"error 1004", header + "2A 03 08 EC 07", true},
      {"error 1005", header + "2A 03 08 ED 07", false},
      {"a Connect without password", header + "32 02 0A 00", false},
      {"a lock with its floor", header + "EA 02 08 0A 06 08 01 22 02 08 01", true},
      {"a lock whose floor has no id", header + "EA 02 08 0A 06 08 01 22 02 10 01", false},
  };
  for (const auto& [name, hex, parses] : cases) {
    const auto bytes = FromHex(hex);
    EXPECT_EQ(RPCMessage().ParseFromArray(bytes.data(), static_cast<int>(bytes.size())), parses)
        << name;
  }
}

}  // namespace
}  // namespace vorasi::keyvane
