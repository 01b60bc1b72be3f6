// Takes the place of the platform layer and of NSPR's clocks: the serial line delivers the fuzzer's
// input, and nothing waits.
#include <prinrval.h>
#include <prtime.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "driver/platform/platform.h"
#include "fuzz/harness.h"

FuzzedDataProvider* gInput = nullptr;
int gOpenLines = 0;

namespace {

PRIntervalTime gTicks = 0;
PRTime gNow = 0;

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

}  // namespace

void BeginRun(FuzzedDataProvider& input) {
  constexpr PRTime kYear = PRTime{365} * 24 * 3600 * PR_USEC_PER_SEC;
  gInput = &input;
  gNow = kYear * input.ConsumeIntegral<uint8_t>();
  gTicks = 0 - PR_MillisecondsToInterval(500);
}

void AdvanceClock(uint32_t milliseconds) { gTicks += PR_MillisecondsToInterval(milliseconds); }

extern "C" PRIntervalTime __wrap_PR_IntervalNow() { return gTicks; }

extern "C" PRTime __wrap_PR_Now() { return gNow; }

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

void Pause(uint32_t milliseconds) { AdvanceClock(milliseconds); }

bool PrepareForOutOfMemory() { return true; }

}  // namespace keyvane::platform
