/*
 * Answers for a host that is the test process itself, so paths need no translation.
 */
#include <malloc.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/host.h"

// Weak, so without a sanitizer the address is null and mallinfo2 supplies the figure.
[[gnu::weak]] size_t SanitizerHeapBytes() asm("__sanitizer_get_current_allocated_bytes");

pid_t HostProcess() { return getpid(); }

long HostHeapBytes() {
  return static_cast<long>(SanitizerHeapBytes ? SanitizerHeapBytes() : mallinfo2().uordblks);
}

long HostHandles() {
  // The directory being read is itself an open descriptor and adds one to each count.
  const std::filesystem::directory_iterator all("/proc/self/fd");
  return std::distance(begin(all), end(all));
}

std::string HostPath(const std::string& path) { return path; }
