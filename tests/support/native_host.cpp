#include <unistd.h>

#include "tests/support/host.h"

pid_t HostProcess() { return getpid(); }

std::string HostPath(const std::string& path) { return path; }
