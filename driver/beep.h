#pragma once

#include "driver/frame.h"
#include "driver/serial_port.h"

namespace keyvane {

// True if the whole message went out. The encoder does not answer it.
bool SendBeep(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply,
              int milliseconds);

}  // namespace keyvane
