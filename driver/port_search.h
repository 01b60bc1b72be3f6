#pragma once

#include "keyvane.h"

namespace keyvane {

// The body of FindPort.
int SearchPorts(const char names[][KEYVANE_PORT_NAME_SIZE], int count);

}  // namespace keyvane
