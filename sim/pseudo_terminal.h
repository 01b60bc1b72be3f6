#pragma once

#include <fcntl.h>
#include <termios.h>

#include <array>
#include <cstdlib>
#include <string>

#include "sim/descriptor.h"

namespace sim {

// A serial cable: the library opens `path`, and the device sits on `device`.
struct PseudoTerminal {
  PseudoTerminal() {
    std::array<char, 64> name{};
    Checked(unlockpt(device), "unlockpt");
    ptsname_r(device, name.data(), name.size());
    path = name.data();
    keepAlive = {open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC), "open"};
  }

  [[nodiscard]] termios Mode() const {
    termios mode{};
    Checked(tcgetattr(keepAlive, &mode), "tcgetattr");
    return mode;
  }

  Descriptor device{posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt"};
  std::string path;
  Descriptor keepAlive;  // or the device would see a hang-up each time the library closes the port
};

}  // namespace sim
