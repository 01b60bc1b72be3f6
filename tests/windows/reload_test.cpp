// A host may load the DLL, use it from any thread, free it and load it again.
#include <thread>
#include <vector>

#include "tests/windows/dll.h"

namespace {

void LoadUseAndFree(const char* path) {
  const Dll dll(path);
  // Reaches the lock, the serial port and the sockets, though each call then fails.
  const auto use = [&] {
    CHECK(EXPORT(dll, BuildDriver)() == 0);
    CHECK(EXPORT(dll, FireBeep)("COM99", 0, 0) == -1);
    CHECK(EXPORT(dll, ReadUserCard)("", 0, "127.0.0.1", 0, nullptr) == -1);
    CHECK(EXPORT(dll, DestroyDriver)() == 0);
  };
  use();
  std::thread(use).join();
}

size_t FreeThreadLocalSlots() {
  std::vector<DWORD> slots;
  for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
  for (const DWORD slot : slots) TlsFree(slot);
  return slots.size();
}

}  // namespace

int main(int argc, char** argv) {
  CHECK(argc == 2);
  LoadUseAndFree(argv[1]);
  const size_t slots = FreeThreadLocalSlots();
  for (int round = 0; round < 3; ++round) {
    CHECK(GetModuleHandleA("keyvane.dll") == nullptr);
    LoadUseAndFree(argv[1]);
  }
  CHECK(FreeThreadLocalSlots() == slots);
}
