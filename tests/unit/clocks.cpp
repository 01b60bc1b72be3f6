/*
 * Stands in for NSPR's wall clock and interval clock. The asm labels tie these functions to the
 * names that the linker's wrap option uses, so wrapped calls arrive here and the real clocks stay
 * within reach. The scoped objects only set and clear the variables below, where zero means real
 * time. A destructor clears instead of restoring, so objects of one kind must not be nested.
 */
#include "tests/unit/clocks.h"

#include <gtest/gtest.h>
#include <prinrval.h>

namespace {

PRTime gFixedTime = 0;
PRIntervalTime gIntervalOffset = 0;
PRIntervalTime gStep = 0;
PRIntervalTime gStepped = 0;

}  // namespace

PRTime RealNow() asm("__real_PR_Now");
PRTime FakeNow() asm("__wrap_PR_Now");
PRTime FakeNow() { return gFixedTime ? gFixedTime : RealNow(); }

PRIntervalTime RealIntervalNow() asm("__real_PR_IntervalNow");
PRIntervalTime FakeIntervalNow() asm("__wrap_PR_IntervalNow");
PRIntervalTime FakeIntervalNow() {
  // Stepping takes precedence over the offset.
  return gStep ? gStepped += gStep : RealIntervalNow() + gIntervalOffset;
}

PRTime ParseTime(const std::string& text) {
  PRTime time = 0;
  EXPECT_EQ(PR_ParseTimeString(text.c_str(), PR_FALSE, &time), PR_SUCCESS) << text;
  return time;
}

WallClockAt::WallClockAt(const char* time) { gFixedTime = ParseTime(time); }

WallClockAt::~WallClockAt() { gFixedTime = 0; }

IntervalClockWrapsIn::IntervalClockWrapsIn(uint32_t milliseconds) {
  // In unsigned arithmetic the next reading comes out this interval short of zero, so the clock
  // wraps once that time has passed.
  gIntervalOffset = 0 - RealIntervalNow() - PR_MillisecondsToInterval(milliseconds);
}

IntervalClockWrapsIn::~IntervalClockWrapsIn() { gIntervalOffset = 0; }

IntervalClockStepsBy::IntervalClockStepsBy(uint32_t milliseconds) {
  gStep = PR_MillisecondsToInterval(milliseconds);
  gStepped = 0;
}

IntervalClockStepsBy::~IntervalClockStepsBy() { gStep = 0; }

// The first reading already stands at one step, which is taken off: 22 readings of 10 ms give 210.
// Call it after a reading and while the object lives, since the destructor clears the step.
uint32_t IntervalClockStepsBy::ElapsedMs() { return PR_IntervalToMilliseconds(gStepped - gStep); }
