#include "driver/door_log.h"

#include <algorithm>
#include <array>
#include <utility>

#include "driver/bit_field.h"
#include "driver/card_record.h"
#include "driver/exchange.h"
#include "driver/issue_stamp.h"

namespace keyvane {
namespace {

using Request = std::array<uint8_t, 4>;
constexpr Request kReadRequest{0x5C, 0x03, 0x09, 0xC5};
constexpr Request kClearRequest{0x5C, 0x03, 0x06, 0xC5};

constexpr uint32_t kAnswerTimeoutMs = 10000;
constexpr uint32_t kAnswerMark = 0x5AA5;
constexpr size_t kVersionAt = 2;
constexpr size_t kEntriesAt = 5;
constexpr size_t kEntrySize = 8;
// An entry's last byte means nothing, so the very last one is not waited for.
constexpr size_t kAnswerSize = kEntriesAt + KEYVANE_DOOR_LOG_ENTRIES * kEntrySize - 1;

// Bytes 4 to 6 of an entry, taken as one number.
constexpr BitField kMonth{20, 4};
constexpr BitField kDay{15, 5};
constexpr BitField kHour{10, 5};
constexpr BitField kMinute{4, 6};

bool OpenAndSend(SerialPort& port, const Request& request) {
  std::ranges::copy(request, gTxBuffer.begin());
  return port.Open() && Transmit(port, request.size());
}

// The answer, which stays in gRxBuffer until the next read; empty on failure.
std::span<const uint8_t> FetchLog(const char* portName) {
  SerialPort port(portName);
  if (!OpenAndSend(port, kReadRequest)) return {};

  gRxCount = 0;
  const Interval start = NowInterval();
  do {
    Receive(port);
  } while (gRxCount < kAnswerSize && !HasPassed(kAnswerTimeoutMs, start));

  const auto answer = std::span(gRxBuffer).first(std::exchange(gRxCount, 0));
  if (answer.size() < kAnswerSize || WordOf(answer[0], answer[1]) != kAnswerMark) return {};
  return answer;
}

DoorOpenRecord DecodeEntry(std::span<const uint8_t> entry) {
  const uint32_t stamp = kStampFormatA.Pack(DecodeCardStamp(entry[0], entry[1], entry[2]));
  const uint32_t opening = WordOf(entry[4], entry[5], entry[6]);
  return {.cardStamp = static_cast<int32_t>(stamp),
          .year = DecodeCardYear(entry[3]),
          .month = kMonth.Unpack(opening),
          .day = kDay.Unpack(opening),
          .hour = kHour.Unpack(opening),
          .minute = kMinute.Unpack(opening),
          .reserved = -1};
}

}  // namespace

bool ReadDoorLog(const char* portName, std::span<DoorOpenRecord> out) {
  const auto answer = FetchLog(portName);
  if (answer.empty()) return false;
  for (size_t index = 0; index < out.size(); ++index) {
    out[index] = DecodeEntry(answer.subspan(kEntriesAt + index * kEntrySize));
  }
  return true;
}

bool ClearDoorLog(const char* portName) {
  SerialPort port(portName);
  return OpenAndSend(port, kClearRequest);
}

std::optional<int> ReadFirmwareVersion(const char* portName) {
  const auto answer = FetchLog(portName);
  if (answer.empty()) return std::nullopt;
  return WordOf(answer[kVersionAt], answer[kVersionAt + 1]);
}

}  // namespace keyvane
