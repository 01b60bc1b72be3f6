// Whatever an encoder may send, through every export that listens to one.
#include <array>
#include <bit>
#include <vector>

#include "driver/card_record.h"
#include "driver/exchange.h"
#include "fuzz/harness.h"
#include "keyvane.h"

namespace {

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  BeginRun(input);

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
  Require(gReplyTimeoutMs == kUsualReplyTimeoutMs, "the usual time-out is back");
  return 0;
}
