/* A host may load the DLL, use it from any thread, free it and load it again. */
#include <windows.h>

#include "keyvane.h"
#include "tests/windows/check.h"

static void (*Export(HMODULE dll, const char* name))(void) {
  const FARPROC address = GetProcAddress(dll, name);
  CHECK(address != NULL);
  return (void (*)(void))address;
}

#define CALL(dll, function) ((__typeof__(&function))Export(dll, #function))

static DWORD WINAPI Use(void* dll) {
  CHECK(CALL(dll, BuildDriver)() == 0);
  CHECK(CALL(dll, CheckCardWritable)("COM99", 0, 0) == -1);
  CHECK(CALL(dll, DestroyDriver)() == 0);
  return 0;
}

int main(int argc, char** argv) {
  CHECK(argc == 2);
  for (int round = 0; round < 3; ++round) {
    const HMODULE dll = LoadLibraryA(argv[1]);
    CHECK(dll != NULL);
    Use(dll);
    const HANDLE thread = CreateThread(NULL, 0, Use, dll, 0, NULL);
    CHECK(WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0);
    CloseHandle(thread);
    CHECK(FreeLibrary(dll));
    CHECK(GetModuleHandleA("keyvane.dll") == NULL);
  }
  return 0;
}
