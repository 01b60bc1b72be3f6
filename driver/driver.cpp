#include "driver/driver.h"

#include <cstdlib>
#include <utility>

#include "driver/codec.h"

namespace keyvane {

PRLock* gDriverLock = nullptr;
Codec* gCodec = nullptr;
TSpyCode* gSpy = nullptr;

namespace {

// NSPR itself is never shut down: that would wait for every host thread that it has adopted.
void DestroyDriverLock() {
  if (gDriverLock) PR_DestroyLock(std::exchange(gDriverLock, nullptr));
}

[[gnu::constructor]] void InitDriverGlobals() {
  gDriverLock = PR_NewLock();
  // Inside a library, atexit fills the library's own table, which runs when it is unloaded.
  std::atexit(DestroyDriverLock);
  gCodec = M624Codec::Create();
}

}  // namespace
}  // namespace keyvane
