#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "settings.h"
#include "sim/lock_server.h"
#include "tests/support/encoder_fixture.h"

using sim::Replies;
using sim::RPCMessage;

inline constexpr const char* kAccount = keyvane::kServiceAccount;
inline constexpr const char* kHost = sim::kLoopback;
inline constexpr uint32_t kCabinetCode = 0x99AABBCC;

// 14 July at 9 o'clock, word 8 being 30. The year is 9 in format A, and 25 in format B.
inline constexpr uint32_t kDoorStamp = 0x12EE481E;
// The same day and hour in format B, word 7 being 30 and word 8 being 15.
inline constexpr uint32_t kCabinetStamp = 0x32EE4BCF;

// Building 2, floor 3, room 17, for three days.
inline constexpr int kRoom[6] = {2, 3, 17, 0, KEYVANE_DAYS, 3};

inline sim::Hotel SmallHotel() {
  sim::Hotel hotel(kAccount, kAccessCode);
  // Only the low 32 bits are the access code.
  hotel.configuration.set_agentidcabinetlock(0x7'0000'0000 + kCabinetCode);
  hotel.doors.firstStamp = kDoorStamp;
  hotel.cabinets.firstStamp = kCabinetStamp;
  hotel.doors.AddLock(2, 3, 17, "317");
  hotel.cabinets.AddLock(2, 3, 17, "317");
  return hotel;
}

// A host's own card hardware, which holds a whole CardRecord.
struct HostCard {
  static int Clear(const char* port, int a1, uint32_t code) {
    if (!current->Called("clear", port, a1, code)) return 1;
    current->card = {};
    return 0;
  }

  static int Read(const char* port, int a1, uint32_t code, CardRecord* out) {
    EXPECT_EQ(Words(*out), Words({}));
    if (!current->Called("read", port, a1, code)) return 1;
    *out = current->card;
    return 0;
  }

  static int Write(const char* port, int a1, uint32_t code, CardRecord* record) {
    if (!current->Called("write", port, a1, code)) return 1;
    current->card = *record;
    record->word21 = 21;
    record->spare[5] = 29;
    return 0;
  }

  bool Called(const std::string& name, const char* port, int a1, uint32_t code) {
    calls.push_back(name);
    EXPECT_STREQ(port, "slot");
    EXPECT_EQ(a1, 5);
    accessCode = code;
    return name != failing;
  }

  static inline HostCard* current = nullptr;

  CardRecord card{};
  Lines calls;
  uint32_t accessCode = 0;
  std::string failing;
};

using Client = std::unique_ptr<LockClient, decltype(&lockClientFree)>;

// The encoder, a server, and a client with the host's own callbacks. Every test also shows that no
// connection is left open.
class DeskFixture : public EncoderFixture {
 protected:
  DeskFixture() { HostCard::current = &host; }

  void TearDown() override {
    client.reset();
    EXPECT_TRUE(Eventually([&] { return server.OpenConnections() == 0; }));
    std::filesystem::remove(dumpFile);
    EncoderFixture::TearDown();
  }

  int Connect() { return lockClientConnect(client.get(), kHost, tcpPort, kAccount, kAccount); }

  // The shortest operation: it asks for the configuration and no more.
  int Ping() { return lockClientDoDumpRoomAddress(client.get(), dumpPath.c_str(), 0); }

  [[nodiscard]] Lines Requests() const {
    Lines lines;
    for (const RPCMessage& request : server.Received()) lines.push_back(request.ShortDebugString());
    return lines;
  }

  [[nodiscard]] std::string Dumped() const {
    std::ostringstream text;
    text << std::ifstream(dumpFile, std::ios::binary).rdbuf();
    return std::filesystem::exists(dumpFile) ? text.str() : "no file";
  }

  sim::LockServer server{SmallHotel()};
  const int tcpPort = server.Port();
  HostCard host;
  Client client{lockClientInit(HostCard::Clear, HostCard::Read, HostCard::Write), lockClientFree};
  const std::string dumpFile = testing::TempDir() + "keyvane-dump-" + std::to_string(getpid());
  const std::string dumpPath = HostPath(dumpFile);
};

// The same with the client connected as session 42, and that request forgotten.
class SessionFixture : public DeskFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Connect(), 0);
    server.Behave({});
  }
};
