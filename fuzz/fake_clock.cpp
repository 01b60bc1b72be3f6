#include <prinrval.h>
#include <prtime.h>

#include "fuzz/harness.h"

namespace {

PRIntervalTime gTicks = 0;
PRTime gNow = 0;

}  // namespace

void AdvanceClock(uint32_t milliseconds) { gTicks += PR_MillisecondsToInterval(milliseconds); }

void ResetClocks(FuzzedDataProvider& input) {
  constexpr PRTime kYear = PRTime{365} * 24 * 3600 * PR_USEC_PER_SEC;
  gNow = kYear * input.ConsumeIntegral<uint8_t>();
  gTicks = 0 - PR_MillisecondsToInterval(500);
}

extern "C" {

PRIntervalTime __wrap_PR_IntervalNow() { return gTicks; }

PRTime __wrap_PR_Now() { return gNow; }

PRStatus __wrap_PR_Sleep(PRIntervalTime ticks) {
  gTicks += ticks;
  return PR_SUCCESS;
}
}
