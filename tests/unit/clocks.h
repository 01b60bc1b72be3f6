// The linker routes the library's readings of NSPR's two clocks through these.
#pragma once

#include <prtime.h>

#include <cstdint>
#include <string>

// Such as "31 Jan 2025 14:37:00", which is local time unless it ends in "GMT".
PRTime ParseTime(const std::string& text);

// Each holds until it goes out of scope.
struct WallClockAt {
  explicit WallClockAt(const char* time);
  ~WallClockAt();
};

struct IntervalClockWrapsIn {
  explicit IntervalClockWrapsIn(uint32_t milliseconds);
  ~IntervalClockWrapsIn();
};

// Real time no longer counts: the clock moves on by one step at each reading.
struct IntervalClockStepsBy {
  explicit IntervalClockStepsBy(uint32_t milliseconds);
  ~IntervalClockStepsBy();

  // From the first reading to the latest.
  static uint32_t ElapsedMs();
};
