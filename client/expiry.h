#pragma once

#include <prtime.h>

#include <cstdint>

#include "keyvane.h"

namespace keyvane {

struct Expiry {
  PRTime time;
  CardExpiry local;
};

// A stay in years, months or days ends at the check-out hour, one in hours after just that time,
// and one in any other unit now. A day that the month lacks carries over into the next.
Expiry ExpiryOfStay(PRTime now, int32_t unit, int32_t count, int32_t checkOutHour);

// The server counts in milliseconds since the epoch.
constexpr int64_t ServerTime(PRTime time) { return time / PR_USEC_PER_MSEC; }

}  // namespace keyvane
