// The process-wide objects, and the frame around every export that can fail part-way.
#pragma once

#include <prlock.h>
#include <prthread.h>

#include <memory>

#include "driver/platform/platform.h"
#include "keyvane.h"

namespace keyvane {

class Codec;
class TSpyCode;

// Serialises every use of the encoder and of the exchange engine's state. Not re-entrant: code
// that runs under it calls the card workers, never the exports.
extern PRLock* gDriverLock;

// Made when the library loads, and never deleted.
extern Codec* gCodec;

// The traffic mirror, if one is installed. DestroyDriver deletes it.
extern TSpyCode* gSpy;

constexpr int ResultOf(bool succeeded) { return succeeded ? KEYVANE_OK : KEYVANE_FAILED; }

// NSPR adopts a thread on first sight, and anywhere but here crashes if it lacks the memory to.
inline bool AdoptThread() { return PR_GetCurrentThread() != nullptr; }

// The host is C: whatever goes wrong, destructors clean up and it gets a result.
int RunExport(const auto& body) noexcept {
  if (!platform::PrepareForOutOfMemory() || !AdoptThread()) return KEYVANE_FAILED;
  try {
    return body();
  } catch (...) {
    return KEYVANE_FAILED;
  }
}

int RunLockedExport(const auto& body) noexcept {
  if (!gDriverLock || !gCodec) return KEYVANE_FAILED;  // loading ran out of memory
  return RunExport([&] {
    PR_Lock(gDriverLock);
    const std::unique_ptr<PRLock, decltype(&PR_Unlock)> held(gDriverLock, PR_Unlock);
    return body();
  });
}

}  // namespace keyvane
