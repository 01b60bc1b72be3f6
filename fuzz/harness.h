#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Time passes only when a stand-in says so.
void AdvanceClock(uint32_t milliseconds);

// Picks the date, and an interval reading shortly before the wrap.
void ResetClocks(FuzzedDataProvider& input);

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}
