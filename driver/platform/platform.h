// All that the library asks of the operating system beyond NSPR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace keyvane::platform {

using Handle = intptr_t;
inline constexpr Handle kInvalidHandle = -1;

enum class FlowControl : int32_t { kNone = 0, kXonXoff = 1, kCts = 2 };

// The numbers are Windows' own. Any other value leaves the device's parity as it is.
enum class Parity : int32_t { kNone = 0, kOdd = 1, kEven = 2 };

// The defaults are what the encoder speaks.
struct LineSettings {
  uint32_t baudRate = 9600;
  int32_t byteSize = 8;  // anything but 7 gives 8
  int32_t stopBits = 1;  // never applied: the line always has one
  FlowControl flowControl = FlowControl::kNone;
  Parity parity = Parity::kNone;
};

// A read ends this long after its latest byte, and at the latest this long after it began.
inline constexpr int kReadGapMs = 20;
inline constexpr int kReadLimitMs = 50;

// Opens the line for exclusive use, with both queues empty. Returns kInvalidHandle on failure.
Handle OpenLine(const char* name, const LineSettings& settings);
void CloseLine(Handle line);

// Both return the number of bytes moved, which is all that a failure shows. A write has no
// time-out.
size_t ReadLine(Handle line, std::span<uint8_t> buffer);
size_t WriteLine(Handle line, std::span<const uint8_t> bytes);

struct UtcTime {
  uint16_t year;
  uint16_t month;  // 1 to 12
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};

// False for an impossible time, or without the right to set the clock.
bool SetClock(const UtcTime& time);

// Unlike PR_Sleep it needs no memory, for lack of which that crashes.
void Pause(uint32_t milliseconds);

// Makes sure that a failed allocation can be thrown and caught. False if memory is already short.
bool PrepareForOutOfMemory();

}  // namespace keyvane::platform
