// The linker routes the library's readings of NSPR's two clocks through these.
#pragma once

#include <cstdint>

// Each holds until it goes out of scope.
struct WallClockAt {
  explicit WallClockAt(const char* time);  // such as "31 Jan 2025 14:37:00 GMT"
  ~WallClockAt();
};

struct IntervalClockWrapsIn {
  explicit IntervalClockWrapsIn(uint32_t milliseconds);
  ~IntervalClockWrapsIn();
};
