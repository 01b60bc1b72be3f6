#pragma once

#include <gmock/gmock.h>
#include <sys/inotify.h>

#include <array>
#include <bit>
#include <ctime>
#include <string>
#include <vector>

#include "keyvane.h"
#include "sim/encoder.h"
#include "tests/support/hex.h"
#include "tests/support/host.h"
#include "tests/support/timing.h"

// On the wire: 44 33 22 11.
inline constexpr uint32_t kAccessCode = 0x11223344;

// A guest card: address 0x015, flag set, valid for a year, issued in September.
inline constexpr char kGuestCard[] = "12 34 51 01 E1 1E 4A 99 04 04 04 00";
inline constexpr char kBlankCard[] = "00 00 00 00 00 00 00 00 00 00 00 00";

using Lines = std::vector<std::string>;

inline auto Words(const CardRecord& record) {
  return std::bit_cast<std::array<int32_t, 30>>(record);
}

// The year that a card holding `nibble` is read as today.
inline int YearOf(int nibble) {
  const std::time_t now = std::time(nullptr);
  int year = std::localtime(&now)->tm_year + 1900 - 4;
  while (year % 16 != nibble) ++year;
  return year;
}

inline CardRecord GuestRecord() {
  CardRecord record{};
  record.systemCode = 0x1234;
  record.kind = 1;
  record.roomAddress = 0x015;
  record.stamp = {YearOf(9), 9, 9, 8, 0, 30};
  record.validityCount = 1;
  record.flag = 1;
  record.addressBits = {4, 4, 4};
  return record;
}

// Sees any process open or close a device.
class PortWatch {
 public:
  explicit PortWatch(const std::string& path) {
    sim::Checked(inotify_add_watch(events, path.c_str(), IN_OPEN | IN_CLOSE), "inotify_add_watch");
  }

  bool WasEverOpened() { return Update(), everOpened; }
  bool IsOpen() { return Update(), open; }

 private:
  void Update() {
    for (inotify_event event{}; read(events, &event, sizeof event) > 0;) {
      open = event.mask & IN_OPEN;
      everOpened = everOpened || open;
    }
  }

  sim::Descriptor events{inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "inotify_init"};
  bool everOpened = false;
  bool open = false;
};

// An encoder with a blank card on it. Every test also shows that the port ends up closed.
class EncoderFixture : public testing::Test {
 protected:
  // Starts the host, which should not count towards any test's timing.
  void SetUp() override { ASSERT_EQ(BuildDriver(), 0); }

  void TearDown() override {
    EXPECT_TRUE(Eventually([&] { return !watch.IsOpen(); })) << "the port was left open";
  }

  void InsertCard(const std::string& contents) {
    sim::Card card(kAccessCode);
    card.SetContents(FromHex(contents));
    encoder.Insert(card);
  }

  [[nodiscard]] std::string CardContents() const { return ToHex(encoder.CurrentCard().Contents()); }

  // What the encoder has received, byte for byte.
  [[nodiscard]] Lines Wire() const {
    Lines lines;
    for (const sim::Bytes& message : encoder.Received()) lines.push_back(ToHex(message));
    return lines;
  }

  // The same without each start byte and checksum. The encoder answers only if those are right.
  [[nodiscard]] Lines Messages() const {
    Lines lines = Wire();
    for (std::string& line : lines) line = line.substr(3, line.size() - 6);
    return lines;
  }

  sim::Encoder encoder{sim::Card(kAccessCode)};
  PortWatch watch{encoder.Cable().path};
  const std::string portName = HostPath(encoder.Cable().path);
  const char* const port = portName.c_str();
};

// A sound reply around the given data.
inline sim::Bytes Reply(const std::string& data) {
  sim::Bytes reply = FromHex("80 " + data);
  uint8_t checksum = 0xFF;
  for (const uint8_t byte : reply) checksum -= byte;
  reply.push_back(checksum);
  return reply;
}
