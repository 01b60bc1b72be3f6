// Reading, clearing and writing a card. The workers have the card callbacks' signatures, and expect
// their caller to hold gDriverLock.
#pragma once

#include <cstdint>

#include "keyvane.h"

namespace keyvane {

int ReadCardWorker(const char* port, int a1, uint32_t accessCode, CardRecord* out);
int ClearCardWorker(const char* port, int a1, uint32_t accessCode);
int WriteCardWorker(const char* port, int a1, uint32_t accessCode, CardRecord* record);

}  // namespace keyvane
