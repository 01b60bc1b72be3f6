#include "client/expiry.h"

#include <algorithm>

namespace keyvane {
namespace {

// NSPR carries from one calendar field to the next in plain ints. This leaves it room to.
int32_t Bounded(int32_t amount) {
  constexpr int32_t kLimit = 2'000'000'000;
  return std::clamp(amount, -kLimit, kLimit);
}

}  // namespace

Expiry ExpiryOfStay(PRTime now, int32_t unit, int32_t count, int32_t checkOutHour) {
  PRExplodedTime end;
  PR_ExplodeTime(now, PR_LocalTimeParameters, &end);
  if (unit == KEYVANE_YEARS) end.tm_year = static_cast<PRInt16>(int64_t{end.tm_year} + count);
  if (unit == KEYVANE_MONTHS) end.tm_month += Bounded(count);
  if (unit == KEYVANE_DAYS) end.tm_mday += Bounded(count);
  if (unit == KEYVANE_HOURS) end.tm_hour += Bounded(count);
  if (unit >= KEYVANE_YEARS && unit <= KEYVANE_DAYS) {
    end.tm_hour = Bounded(checkOutHour);
    end.tm_min = 0;
    end.tm_sec = 0;
  }
  PR_NormalizeTime(&end, PR_LocalTimeParameters);
  return {PR_ImplodeTime(&end),
          {end.tm_year, end.tm_month + 1, end.tm_mday, end.tm_hour, end.tm_min}};
}

}  // namespace keyvane
