// The process that has the library loaded: this one, or relay.exe under Wine.
#pragma once

#include <sys/types.h>

#include <string>

pid_t HostProcess();

// What it holds just now. Handles are descriptors on Linux; sockets count on both.
long HostHeapBytes();
long HostHandles();

// The name under which the host reaches a file or device.
std::string HostPath(const std::string& path);
