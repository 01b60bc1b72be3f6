/*
 * Checks the driver's date arithmetic and its two sleeps. Most cases are rows of a table: a date
 * in words is parsed as local time, handed over directly or frozen as the present by WallClockAt,
 * and the result is compared with a known answer. The fixture fixes the time zone before each
 * calendar test, because the expected values hold only there.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "client/expiry.h"
#include "driver/card_record.h"
#include "driver/timing.h"
#include "tests/support/timing.h"
#include "tests/unit/clocks.h"

namespace keyvane {
namespace {

// Nine hours ahead of UTC, so that mistaking one for the other shows.
class Calendar : public testing::Test {
 protected:
  // POSIX counts zones westwards, so the minus sign means ahead of UTC. tzset makes the C library
  // take up the new value.
  Calendar() {
    setenv("TZ", "JST-9", 1);
    tzset();
  }
};

TEST_F(Calendar, ACardsYearLiesFromFourYearsBackToElevenAhead) {
  // A small stored value is matched modulo 16: in 2025 the window is 2021 to 2036, so 5 gives 2021
  // and 4 gives 2036. The last row is already 1 January 2026 locally, which moves the window on by
  // a year and turns 5 into 2037; reading the clock as UTC would give 2021.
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
  // Times before the start are held at 0. A 32-bit count of seconds lasts about 136 years, to
  // 2160, so 2200 is held at the maximum.
  const std::pair<const char*, uint32_t> cases[] = {{"31 Dec 2023 23:59:59", 0},
                                                    {"2 Jan 2024 00:00:01", 86401},
                                                    {"1 Jan 2200 00:00:00", UINT32_MAX}};
  for (const auto& [now, seconds] : cases) {
    const WallClockAt clock(now);
    EXPECT_EQ(SecondsSince2024(), seconds) << now;
  }
}

TEST_F(Calendar, AStayEndsAtTheCheckOutHourUnlessCountedInHours) {
  using Fields = std::array<int32_t, 5>;
  // A day that the month lacks runs over: 31 January plus a month is 31 February, hence 3 March,
  // or 2 March in a leap year. A count of 65537 acts as 1, as if only its low 16 bits were used.
  // An unknown unit leaves the time as it was.
  const std::tuple<const char*, int, int, Fields, const char*> cases[] = {
      {"30 Dec 2025", KEYVANE_DAYS, 3, {2026, 1, 2, 12, 0}, "2 Jan 2026 03:00:00 GMT"},
      {"30 Dec 2025", KEYVANE_DAYS, -1, {2025, 12, 29, 12, 0}, "29 Dec 2025 03:00:00 GMT"},
      {"30 Dec 2025", KEYVANE_HOURS, 11, {2025, 12, 31, 1, 37}, "30 Dec 2025 16:37:20 GMT"},
      {"31 Jan 2025", KEYVANE_MONTHS, 1, {2025, 3, 3, 12, 0}, "3 Mar 2025 03:00:00 GMT"},
      {"31 Jan 2024", KEYVANE_MONTHS, 1, {2024, 3, 2, 12, 0}, "2 Mar 2024 03:00:00 GMT"},
      {"29 Feb 2024", KEYVANE_YEARS, 1, {2025, 3, 1, 12, 0}, "1 Mar 2025 03:00:00 GMT"},
      {"1 Jun 2025", KEYVANE_YEARS, 65537, {2026, 6, 1, 12, 0}, "1 Jun 2026 03:00:00 GMT"},
      {"1 Jun 2025", 4, 9, {2025, 6, 1, 14, 37}, "1 Jun 2025 05:37:20 GMT"},
      {"1 Jun 2025", -1, 9, {2025, 6, 1, 14, 37}, "1 Jun 2025 05:37:20 GMT"},
  };
  // PRTime counts microseconds. Setting the check-out hour clears minutes and seconds but must
  // carry this fraction through.
  constexpr PRTime kFraction = 123'456;
  for (const auto& [today, unit, count, fields, end] : cases) {
    const Expiry expiry =
        ExpiryOfStay(ParseTime(today + std::string(" 14:37:20")) + kFraction, unit, count, 12);
    EXPECT_EQ(std::bit_cast<Fields>(expiry.local), fields) << end;
    EXPECT_EQ(expiry.time, ParseTime(end) + kFraction) << end;
  }
}

TEST_F(Calendar, AnAbsurdStayStillGivesADate) {
  for (const int unit : {KEYVANE_YEARS, KEYVANE_MONTHS, KEYVANE_DAYS, KEYVANE_HOURS}) {
    // The extreme value serves both as the count and as the check-out hour.
    for (const int extreme : {INT_MIN, INT_MAX}) {
      const CardExpiry end = ExpiryOfStay(PR_Now(), unit, extreme, extreme).local;
      EXPECT_TRUE(end.month >= 1 && end.month <= 12 && end.day >= 1 && end.day <= 31);
    }
  }
}

// Both calls ask for 30 ms. A mix-up of units would be wrong by a factor of 1000 and fall outside
// the accepted range.
TEST(Timing, TheSleepsTakeTheirOwnUnits) {
  EXPECT_THAT(MillisecondsOf([] { EXPECT_EQ(SleepMs(30), PR_SUCCESS); }), TakesAbout(30));
  EXPECT_THAT(MillisecondsOf([] { EXPECT_EQ(SleepUs(30'000), PR_SUCCESS); }), TakesAbout(30));
}

}  // namespace
}  // namespace keyvane
