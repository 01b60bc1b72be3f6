// relay.exe DLL: prints a loopback port, and calls the DLL for whoever connects, on one thread for
// each connection. Ends with its standard input.
#include <malloc.h>
#include <winsock2.h>

#include <array>
#include <thread>

#include "keyvane.h"
#include "tests/relay/wire.h"
#include "tests/windows/check.h"

namespace relay {
namespace {

HMODULE gDll;
thread_local SOCKET gSocket;

struct Disconnected {};

int Clear(const char* port, int a1, uint32_t code) { return Forward("clear", port, a1, code); }

int Read(const char* port, int a1, uint32_t code, CardRecord* out) {
  return Forward("read", port, a1, code, Array{out});
}

int Write(const char* port, int a1, uint32_t code, CardRecord* record) {
  return Forward("write", port, a1, code, Array{record});
}

uintptr_t WordFor(Argument& argument) {
  switch (argument.kind) {
    case Argument::kBuffer:
      return reinterpret_cast<uintptr_t>(argument.buffer.data());
    case Argument::kClearCallback:
      return reinterpret_cast<uintptr_t>(Clear);
    case Argument::kReadCallback:
      return reinterpret_cast<uintptr_t>(Read);
    case Argument::kWriteCallback:
      return reinterpret_cast<uintptr_t>(Write);
    default:
      return argument.word;
  }
}

// The DLL allocates from the same C runtime as we do.
uint32_t HeapBytes() {
  uint32_t total = 0;
  for (_HEAPINFO entry{}; _heapwalk(&entry) == _HEAPOK;) {
    if (entry._useflag == _USEDENTRY) total += entry._size;
  }
  return total;
}

// Wine does not count them for us. Handles are multiples of 4, and the lowest free one is used.
uint32_t Handles() {
  uint32_t count = 0;
  for (uintptr_t handle = 4; handle < 4096; handle += 4) {
    DWORD flags = 0;
    count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != FALSE;
  }
  return count;
}

void ServeConnection(SOCKET connection) {
  gSocket = connection;
  try {
    Serve();
  } catch (const Disconnected&) {
    closesocket(connection);
  }
}

// Every thread is joined: under QEMU, Wine now and then crashes as it kills one at exit.
void ServeUntilInputEnds(SOCKET listener) {
  std::vector<std::jthread> threads;
  threads.emplace_back([listener] {
    while (getchar() != EOF) continue;
    closesocket(listener);
  });
  for (SOCKET next; (next = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;) {
    threads.emplace_back(ServeConnection, next);
  }
}

}  // namespace

void SendBytes(const std::string& bytes) { send(gSocket, bytes.data(), std::ssize(bytes), 0); }

void ReceiveBytes(void* bytes, size_t count) {
  for (char* next = static_cast<char*>(bytes); count > 0;) {
    const int got = recv(gSocket, next, static_cast<int>(count), 0);
    if (got <= 0) throw Disconnected();
    next += got;
    count -= static_cast<size_t>(got);
  }
}

// Under cdecl the caller clears the stack, so surplus arguments do no harm.
uint32_t Execute(Call& call) {
  if (call.function == "HostHeapBytes") return HeapBytes();
  if (call.function == "HostHandles") return Handles();
  using Words = std::array<uintptr_t, 8>;
  Words words{};
  for (size_t n = 0; n < call.arguments.size(); ++n) words.at(n) = WordFor(call.arguments[n]);
  void* function = reinterpret_cast<void*>(GetProcAddress(gDll, call.function.c_str()));
  CHECK(function != nullptr);
  return reinterpret_cast<uint32_t(__cdecl*)(Words)>(function)(words);
}

}  // namespace relay

int main(int argc, char** argv) {
  CHECK(argc == 2);
  relay::gDll = LoadLibraryA(argv[1]);
  CHECK(relay::gDll != nullptr);

  WSADATA version;
  CHECK(WSAStartup(MAKEWORD(2, 2), &version) == 0);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  CHECK(bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0);
  CHECK(listen(listener, SOMAXCONN) == 0);
  CHECK(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
  printf("%d\n", ntohs(address.sin_port));
  fflush(stdout);

  relay::ServeUntilInputEnds(listener);
}
