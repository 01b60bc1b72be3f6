#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern FuzzedDataProvider* gInput;
extern int gOpenLines;

// Picks the date from the input, and sets the interval clock shortly before its wrap.
void BeginRun(FuzzedDataProvider& input);

// Time passes only when a stand-in says so.
void AdvanceClock(uint32_t milliseconds);

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}
