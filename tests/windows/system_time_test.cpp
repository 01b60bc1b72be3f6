// SetupSystemTime against a stand-in for SetSystemTime.
#include "tests/windows/dll.h"

namespace {

SYSTEMTIME gTimeAskedFor;
BOOL gVerdict = FALSE;

BOOL WINAPI Remember(const SYSTEMTIME* time) {
  gTimeAskedFor = *time;
  return gVerdict;
}

}  // namespace

int main(int argc, char** argv) {
  CHECK(argc == 2);
  const Dll dll(argv[1]);
  dll.Replace("SetSystemTime", Remember);

  // An impossible date goes first: no valid one is tried unless the stand-in is in place.
  CHECK(EXPORT(dll, SetupSystemTime)(2025, 12, 0, 1, 0, 0, 0, 0) == -1);
  CHECK(gTimeAskedFor.wMonth == 13);

  gVerdict = TRUE;
  CHECK(EXPORT(dll, SetupSystemTime)(2025, 0, 2, 7, 8, 30, 5, 250) == 0);
  const SYSTEMTIME expected{2025, 1, 2, 7, 8, 30, 5, 250};
  CHECK(std::memcmp(&gTimeAskedFor, &expected, sizeof expected) == 0);
}
