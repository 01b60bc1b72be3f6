// What it takes for a DLL with its runtime linked in to be a good guest in any host. The linker
// routes the DLL's calls of two kernel32 functions through here; cmake/library.cmake asks for that.
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

extern decltype(&GetModuleHandleA) gRealGetModuleHandle asm("___real__imp__GetModuleHandleA@4");
extern decltype(&TlsAlloc) gRealTlsAlloc asm("___real__imp__TlsAlloc@0");

namespace {

// If the host has a shared libgcc, GCC's start-up code hands it our unwind tables. Our own unwinder
// would then find no handler, and the first exception would end the process.
HMODULE WINAPI HideSharedLibgcc(const char* name) {
  if (name && std::strcmp(name, "libgcc_s_dw2-1.dll") == 0) return nullptr;
  return gRealGetModuleHandle(name);
}

// NSPR and winpthreads take four thread-local slots and never give them back. A process has 1088,
// so a host that loaded the DLL for each card would crash at about the 270th.
std::array<DWORD, 16> gSlots;
std::atomic<size_t> gSlotCount = 0;

DWORD WINAPI RememberSlot() {
  const DWORD slot = gRealTlsAlloc();
  const size_t number = gSlotCount++;
  if (number < gSlots.size()) gSlots[number] = slot;
  return slot;
}

void FreeSlots() {
  for (size_t n = 0; n < gSlotCount && n < gSlots.size(); ++n) TlsFree(gSlots[n]);
}

// Registered first, so that it runs after every other exit handler.
[[gnu::constructor(101)]] void FreeSlotsAtUnload() { std::atexit(FreeSlots); }

}  // namespace

decltype(&GetModuleHandleA) gGetModuleHandle asm("___wrap__imp__GetModuleHandleA@4") =
    HideSharedLibgcc;
decltype(&TlsAlloc) gTlsAlloc asm("___wrap__imp__TlsAlloc@0") = RememberSlot;

// Static constructors and the exit-handler table do all the work. Defining this keeps out the
// entry point in NSPR's archive.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*dll*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
