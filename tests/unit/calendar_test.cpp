#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "driver/card_record.h"
#include "driver/timing.h"
#include "tests/support/timing.h"
#include "tests/unit/clocks.h"

namespace keyvane {
namespace {

// Nine hours ahead of UTC, so that mistaking one for the other shows.
class Calendar : public testing::Test {
 protected:
  Calendar() {
    setenv("TZ", "JST-9", 1);
    tzset();
  }
};

TEST_F(Calendar, ACardsYearLiesFromFourYearsBackToElevenAhead) {
  const std::tuple<const char*, int, int> cases[] = {
      {"1 Jun 2025", 9, 2025},  {"1 Jun 2041", 9, 2041},
      {"1 Jun 2025", 5, 2021},  {"1 Jun 2025", 4, 2036},
      {"1 Jun 2026", 25, 2025}, {"1 Jun 2026", 200, 0},
      {"1 Jun 1999", 9, 2000},  {"1 Jun 2130", 9, 2127},
      {"1 Jun 2127", 0, 0},     {"31 Dec 2025 15:00:00 GMT", 5, 2037},
  };
  for (const auto& [today, stored, year] : cases) {
    const WallClockAt clock(today);
    EXPECT_EQ(DecodeCardYear(stored), year) << today << ", " << stored;
  }
}

TEST_F(Calendar, SecondsCountFromLocalNewYear2024) {
  constexpr std::time_t kNewYearInTokyo = 1704034800;
  EXPECT_NEAR(SecondsSince2024(), static_cast<double>(std::time(nullptr) - kNewYearInTokyo), 5);
}

TEST(Timing, TheSleepsTakeTheirOwnUnits) {
  EXPECT_THAT(MillisecondsOf([] { EXPECT_EQ(SleepMs(30), PR_SUCCESS); }), TakesAbout(30));
  EXPECT_THAT(MillisecondsOf([] { EXPECT_EQ(SleepUs(30'000), PR_SUCCESS); }), TakesAbout(30));
}

}  // namespace
}  // namespace keyvane
