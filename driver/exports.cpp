// The exports that need no server. keyvane.h documents them.
#include "driver/driver.h"
#include "driver/platform/platform.h"
#include "keyvane.h"

using namespace keyvane;

int SetupSystemTime(uint16_t year, uint16_t month, uint16_t dayOfWeek, uint16_t day, uint16_t hour,
                    uint16_t minute, uint16_t second, uint16_t milliseconds) {
  const auto monthFromOne = static_cast<uint16_t>(month + 1);
  return ResultOf(
      platform::SetClock({year, monthFromOne, dayOfWeek, day, hour, minute, second, milliseconds}));
}

int BuildDriver() { return KEYVANE_OK; }

int DestroyDriver() { return KEYVANE_OK; }

int GetMifareCardPhyID() { return KEYVANE_FAILED; }

int ReadCardEx() { return KEYVANE_FAILED; }

int WriteCardEx() { return KEYVANE_FAILED; }
