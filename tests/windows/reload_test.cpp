// A host may load the DLL, use it from any thread, free it and load it again.
#include <windows.h>

#include <thread>

#include "keyvane.h"
#include "tests/windows/check.h"

namespace {

template <class Function>
Function* Export(HMODULE dll, const char* name) {
  auto* address = reinterpret_cast<void*>(GetProcAddress(dll, name));
  CHECK(address != nullptr);
  return reinterpret_cast<Function*>(address);
}

// Reaches the lock, the serial port and the sockets, though each call then fails.
void Use(HMODULE dll) {
  CHECK(Export<decltype(BuildDriver)>(dll, "BuildDriver")() == 0);
  CHECK(Export<decltype(FireBeep)>(dll, "FireBeep")("COM99", 0, 0) == -1);
  CHECK(Export<decltype(ReadUserCard)>(dll, "ReadUserCard")("", 0, "127.0.0.1", 0, nullptr) == -1);
  CHECK(Export<decltype(DestroyDriver)>(dll, "DestroyDriver")() == 0);
}

}  // namespace

int main(int argc, char** argv) {
  CHECK(argc == 2);
  for (int round = 0; round < 3; ++round) {
    HMODULE dll = LoadLibraryA(argv[1]);
    CHECK(dll != nullptr);
    Use(dll);
    std::thread(Use, dll).join();
    CHECK(FreeLibrary(dll));
    CHECK(GetModuleHandleA("keyvane.dll") == nullptr);
  }
}
