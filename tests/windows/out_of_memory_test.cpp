// out_of_memory_test DLL [LIBGCC]: the heap runs dry and stays dry, in a host with or without a
// shared GCC runtime of its own.
#include <malloc.h>

#include <thread>

#include "tests/windows/dll.h"

namespace {

// What the DLL may still allocate. What it frees comes back.
int64_t gBudget = 0;

void* Allocate(size_t size) {
  if (size > gBudget) return nullptr;
  gBudget -= size;
  return std::calloc(1, size);
}

void* AllocateArray(size_t count, size_t size) { return Allocate(count * size); }

void Free(void* block) {
  if (block) gBudget += _msize(block);
  std::free(block);
}

}  // namespace

int main(int argc, char** argv) {
  CHECK(argc == 2 || (argc == 3 && LoadLibraryA(argv[2])));
  const Dll dll(argv[1]);
  dll.Replace("malloc", Allocate);
  dll.Replace("calloc", AllocateArray);
  dll.Replace("free", Free);

  const auto newClient = [&] { return EXPORT(dll, lockClientInit)(nullptr, nullptr, nullptr); };
  const auto runDry = [&] {
    CardRecord record{};
    record.systemCode = record.kind = 1;
    gBudget = 0;
    CHECK(EXPORT(dll, WriteCard)("COM99", 0, 0, &record) == -1);
    gBudget = 0;
    CHECK(newClient() == nullptr);
  };
  const auto recover = [&] {
    gBudget = 1'000'000;
    LockClient* client = newClient();
    CHECK(client != nullptr);
    CHECK(EXPORT(dll, lockClientConnect)(client, "no address", 0, "", "") == -101);
    EXPORT(dll, lockClientFree)(client);
  };

  for (int round = 0; round < 2; ++round) {
    std::thread([&] {
      runDry();  // on a thread that the DLL has never seen
      recover();
      runDry();
      recover();
    }).join();
  }
}
