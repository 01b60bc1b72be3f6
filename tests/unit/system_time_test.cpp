#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <optional>
#include <tuple>

#include "keyvane.h"

namespace {

std::optional<timespec> gTimeAskedFor;
int gVerdict = 0;

}  // namespace

// Takes the place of the C library's, so nothing in this program can set the machine's clock.
int clock_settime(clockid_t clock_id, const timespec* tp) noexcept {
  EXPECT_EQ(clock_id, CLOCK_REALTIME);
  gTimeAskedFor = *tp;
  return gVerdict;
}

namespace {

TEST(SystemTime, SetsUtcWithTheMonthCountedFromZeroAndReportsARefusal) {
  gVerdict = 0;
  EXPECT_EQ(SetupSystemTime(2025, 0, 1, 6, 8, 30, 5, 250), 0);
  ASSERT_TRUE(gTimeAskedFor);
  EXPECT_EQ(gTimeAskedFor->tv_sec, 1736152205);
  EXPECT_EQ(gTimeAskedFor->tv_nsec, 250'000'000);
  EXPECT_EQ(SetupSystemTime(2024, 1, 99, 29, 23, 59, 59, 999), 0);

  gVerdict = -1;
  EXPECT_EQ(SetupSystemTime(2025, 0, 1, 6, 8, 30, 5, 250), -1);
}

TEST(SystemTime, RefusesAnImpossibleTime) {
  gVerdict = 0;
  gTimeAskedFor.reset();
  const std::array<uint16_t, 8> times[] = {
      {2025, 12, 0, 1, 0, 0, 0, 0},  {2025, 65535, 0, 1, 0, 0, 0, 0},
      {2025, 256, 0, 1, 0, 0, 0, 0}, {2025, 1, 0, 29, 0, 0, 0, 0},
      {2025, 0, 0, 0, 0, 0, 0, 0},   {2025, 0, 0, 257, 0, 0, 0, 0},
      {2025, 0, 0, 1, 24, 0, 0, 0},  {2025, 0, 0, 1, 0, 60, 0, 0},
      {2025, 0, 0, 1, 0, 0, 60, 0},  {2025, 0, 0, 1, 0, 0, 0, 1000},
      {1600, 0, 0, 1, 0, 0, 0, 0},   {30828, 0, 0, 1, 0, 0, 0, 0}};
  for (const auto& time : times) {
    EXPECT_EQ(std::apply(SetupSystemTime, time), -1) << testing::PrintToString(time);
  }
  EXPECT_FALSE(gTimeAskedFor);
}

}  // namespace
