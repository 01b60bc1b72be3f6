// Loading the DLL by hand, and standing in for what it imports.
#pragma once

#include <windows.h>

#include <cstring>

#include "keyvane.h"
#include "tests/windows/check.h"

class Dll {
 public:
  explicit Dll(const char* path) : module(LoadLibraryA(path)) { CHECK(module != nullptr); }
  Dll(const Dll&) = delete;
  Dll& operator=(const Dll&) = delete;
  ~Dll() { CHECK(FreeLibrary(module)); }

  template <class Function>
  Function* Export(const char* name) const {
    auto* address = reinterpret_cast<void*>(GetProcAddress(module, name));
    CHECK(address != nullptr);
    return reinterpret_cast<Function*>(address);
  }

  // From now on the DLL's calls of the import go to `standIn`.
  void Replace(const char* import, auto* standIn) const {
    void** slot = SlotOf(import);
    CHECK(slot != nullptr);
    DWORD before = 0;
    CHECK(VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &before));
    *slot = reinterpret_cast<void*>(standIn);
  }

 private:
  template <class Type>
  [[nodiscard]] Type* At(size_t offset) const {
    return reinterpret_cast<Type*>(reinterpret_cast<char*>(module) + offset);
  }

  [[nodiscard]] void** SlotOf(const char* import) const {
    const auto* headers =
        At<IMAGE_NT_HEADERS>(static_cast<size_t>(At<IMAGE_DOS_HEADER>(0)->e_lfanew));
    const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* from = At<IMAGE_IMPORT_DESCRIPTOR>(imports.VirtualAddress); from->Name; ++from) {
      const auto* names = At<DWORD>(from->OriginalFirstThunk);
      for (size_t n = 0; names[n] != 0; ++n) {
        const auto* name = reinterpret_cast<const char*>(At<IMAGE_IMPORT_BY_NAME>(names[n])->Name);
        if (std::strcmp(name, import) == 0) return At<void*>(from->FirstThunk) + n;
      }
    }
    return nullptr;
  }

  HMODULE module;
};

#define EXPORT(dll, function) (dll).Export<decltype(function)>(#function)
