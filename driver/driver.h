// The process-wide objects, and the frame in which every export runs.
#pragma once

#include <prlock.h>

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

// The host is C: whatever goes wrong, destructors clean up and it gets a result.
template <class Body>
int RunExport(const Body& body) noexcept {
  try {
    return body();
  } catch (...) {
    return KEYVANE_FAILED;
  }
}

template <class Body>
int RunLockedExport(const Body& body) noexcept {
  if (!gDriverLock || !gCodec) return KEYVANE_FAILED;  // loading ran out of memory
  PR_Lock(gDriverLock);
  const int result = RunExport(body);
  PR_Unlock(gDriverLock);
  return result;
}

}  // namespace keyvane
