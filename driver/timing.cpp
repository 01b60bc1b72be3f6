#include "driver/timing.h"

#include <prinrval.h>
#include <prthread.h>
#include <prtime.h>

#include <algorithm>
#include <ctime>

namespace keyvane {

Interval NowInterval() { return PR_IntervalNow(); }

uint32_t ElapsedInterval(Interval later, Interval earlier) {
  return static_cast<uint32_t>(later - earlier);
}

bool HasPassed(uint32_t milliseconds, Interval since) {
  return ElapsedInterval(NowInterval(), since) > PR_MillisecondsToInterval(milliseconds);
}

PRStatus SleepMs(uint16_t milliseconds) {
  return PR_Sleep(PR_MillisecondsToInterval(milliseconds));
}

PRStatus SleepUs(uint32_t microseconds) {
  return PR_Sleep(PR_MicrosecondsToInterval(microseconds));
}

uint32_t SecondsSince2024() {
  std::tm start{};
  start.tm_year = 2024 - 1900;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  // From NSPR, because the DLL's time_t ends in 2038.
  const int64_t seconds = PR_Now() / PR_USEC_PER_SEC - std::mktime(&start);
  return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, UINT32_MAX));
}

}  // namespace keyvane
