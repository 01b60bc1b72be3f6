#include <malloc.h>
#include <unistd.h>

#include "tests/support/host.h"

[[gnu::weak]] size_t SanitizerHeapBytes() asm("__sanitizer_get_current_allocated_bytes");

pid_t HostProcess() { return getpid(); }

long HostHeapBytes() {
  return static_cast<long>(SanitizerHeapBytes ? SanitizerHeapBytes() : mallinfo2().uordblks);
}

std::string HostPath(const std::string& path) { return path; }
