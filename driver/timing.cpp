#include "driver/timing.h"

#include <prinrval.h>
#include <prthread.h>

#include <algorithm>
#include <cmath>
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
  const double seconds = std::difftime(std::time(nullptr), std::mktime(&start));
  if (!std::isfinite(seconds)) return 0;
  return static_cast<uint32_t>(std::clamp<double>(seconds, 0, UINT32_MAX));
}

}  // namespace keyvane
