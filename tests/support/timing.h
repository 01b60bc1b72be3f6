#pragma once

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

template <class Action>
long MillisecondsOf(const Action& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(1);
}

// A time-out never fires early, but on a busy machine it may be noticed a good deal late.
inline auto TakesAbout(long milliseconds) {
  return testing::AllOf(testing::Ge(milliseconds - 5), testing::Lt(milliseconds + 1900));
}

// For what another thread or process is about to bring about.
template <class Condition>
bool Eventually(const Condition& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
