// The bodies of CCCBBB, DDDCCC and TTTQQQ, in that order. Each stops at the first step that fails;
// what it has written by then stays on the card.
#pragma once

#include <cstdint>

namespace keyvane {

bool FormatCardUnderCode(const char* portName, uint32_t accessCode);
bool ResetCardUnderCode(const char* portName, uint32_t accessCode);
bool TestCardUnderCode(const char* portName, uint32_t accessCode);

}  // namespace keyvane
