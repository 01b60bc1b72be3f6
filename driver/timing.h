#pragma once

#include <prtypes.h>

#include <cstdint>

namespace keyvane {

// A reading of NSPR's interval clock, which is 32 bits wide and wraps.
using Interval = uint64_t;

Interval NowInterval();

// The ticks between two readings, also across a wrap.
uint32_t ElapsedInterval(Interval later, Interval earlier);

// Whether more than that many milliseconds have passed since the reading.
bool HasPassed(uint32_t milliseconds, Interval since);

PRStatus SleepMs(uint16_t milliseconds);
PRStatus SleepUs(uint32_t microseconds);

// Counts from 2024-01-01 00:00:00 local time, and stops at both ends of its range.
uint32_t SecondsSince2024();

}  // namespace keyvane
