// Whatever an encoder may send, through every export that listens to one. The serial line here
// takes the place of the platform layer.
#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <vector>

#include "driver/card_record.h"
#include "driver/exchange.h"
#include "driver/platform/platform.h"
#include "fuzz/harness.h"
#include "keyvane.h"

namespace {

FuzzedDataProvider* gInput = nullptr;
int gOpenLines = 0;

// Random bytes would seldom pass a checksum or fill a log, so the input also chooses a shape.
std::vector<uint8_t> NextArrival() {
  enum class Shape { kRaw, kAcknowledgement, kFramed, kRepeated, kSilence, kMaxValue = kSilence };
  const auto shape = gInput->ConsumeEnum<Shape>();
  if (shape == Shape::kAcknowledgement) return {0x80, 0x00, 0x7F};
  if (shape == Shape::kSilence) {
    AdvanceClock(gInput->ConsumeIntegralInRange(0U, 2500U));
    return {};
  }
  auto bytes = gInput->ConsumeBytes<uint8_t>(gInput->ConsumeIntegralInRange(0U, 40U));
  if (shape == Shape::kFramed) {
    bytes.insert(bytes.begin(), 0x80);
    bytes.push_back(static_cast<uint8_t>(~std::accumulate(bytes.begin(), bytes.end(), 0)));
  } else if (shape == Shape::kRepeated && !bytes.empty()) {
    const size_t period = bytes.size();
    bytes.resize(gInput->ConsumeIntegralInRange(0U, 12000U));
    for (size_t n = period; n < bytes.size(); ++n) bytes[n] = bytes[n - period];
  }
  return bytes;
}

void ReadAnyCard() {
  CardRecord record;
  if (ReadCard("port", 0, 0, &record) != 0 || record.kind == 0) return;
  Require(keyvane::EncodeCardRecord(record).has_value(), "a card that was read can be written");
}

void WriteAnyRecord() {
  std::array<int32_t, 30> words{};
  for (int32_t& word : words) {
    word = gInput->ConsumeBool() ? gInput->ConsumeIntegral<int32_t>()
                                 : gInput->ConsumeIntegral<int8_t>();
  }
  auto record = std::bit_cast<CardRecord>(words);
  WriteCard("port", 0, 0, &record);
}

void ReadAnyLog() {
  // Exactly as long as asked for, so that the sanitizer sees a write beyond it.
  const auto count = gInput->ConsumeIntegralInRange<unsigned>(1, KEYVANE_DOOR_LOG_ENTRIES);
  ReadDoorOpenRecord("port", 0, std::vector<DoorOpenRecord>(count).data(), count);
}

}  // namespace

namespace keyvane::platform {

Handle OpenLine(const char* /*name*/, const LineSettings& /*settings*/) { return ++gOpenLines; }

void CloseLine(Handle /*line*/) { --gOpenLines; }

size_t ReadLine(Handle /*line*/, std::span<uint8_t> buffer) {
  AdvanceClock(gInput->remaining_bytes() > 0 ? kReadLimitMs : 1000);
  const auto bytes = NextArrival();
  const size_t count = std::min(bytes.size(), buffer.size());
  std::copy_n(bytes.begin(), count, buffer.begin());
  return count;
}

size_t WriteLine(Handle /*line*/, std::span<const uint8_t> bytes) { return bytes.size(); }

bool SetClock(const UtcTime& /*time*/) { return false; }

}  // namespace keyvane::platform

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  gInput = &input;
  ResetClocks(input);

  static constexpr char kPorts[2][KEYVANE_PORT_NAME_SIZE] = {"one", "two"};
  using Call = void (*)();
  input.PickValueInArray<Call>({
      ReadAnyCard,
      WriteAnyRecord,
      ReadAnyLog,
      [] { CheckCardWritable("port", 0, 0); },
      [] { ClearCard("port", 0, 0); },
      [] { CCCBBB("port", 0, 1); },
      [] { DDDCCC("port", 0); },
      [] { TTTQQQ("port", 0, 0); },
      [] { FindPort(kPorts, 2); },
      [] { FireBeep("port", 0, gInput->ConsumeIntegral<int>()); },
      [] { GetFirmwareVersion("port"); },
  })();

  using namespace keyvane;
  Require(gOpenLines == 0, "the port is closed");
  Require(gExchangeState == ExchangeState::kIdle && gRxCount == 0, "the engine is idle");
  Require(gReplyTimeoutMs == 3000, "the usual time-out is back");
  return 0;
}
