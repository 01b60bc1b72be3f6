// SetupSystemTime against a stand-in for SetSystemTime.
#include <windows.h>

#include <cstring>

#include "keyvane.h"
#include "tests/windows/check.h"

namespace {

SYSTEMTIME gTimeAskedFor;
BOOL gVerdict = FALSE;

BOOL WINAPI Remember(const SYSTEMTIME* time) {
  gTimeAskedFor = *time;
  return gVerdict;
}

}  // namespace

// With the import slot defined here, the linker does not bind it to kernel32.
decltype(&Remember) gImportSlot asm("__imp__SetSystemTime@4") = Remember;

int main() {
  // An impossible date goes first: no valid one is tried unless the stand-in is in place.
  CHECK(SetupSystemTime(2025, 12, 0, 1, 0, 0, 0, 0) == -1);
  CHECK(gTimeAskedFor.wMonth == 13);

  gVerdict = TRUE;
  CHECK(SetupSystemTime(2025, 0, 2, 7, 8, 30, 5, 250) == 0);
  const SYSTEMTIME expected{2025, 1, 2, 7, 8, 30, 5, 250};
  CHECK(std::memcmp(&gTimeAskedFor, &expected, sizeof expected) == 0);
}
