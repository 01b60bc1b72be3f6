// The three requests of the card operations. Each builder adds its messages to `frame` and returns
// 0, or returns -1 and touches nothing. `expected` receives what the card should hold afterwards.
#pragma once

#include <cstdint>

#include "driver/card_record.h"
#include "driver/frame.h"
#include "keyvane.h"

namespace keyvane {

int BuildReadCardRequest(SPCarderFrame* frame);

// `record` is the card about to be cleared. It must be there, but the request is the same for all.
int BuildClearCardRequest(SPCarderFrame* frame, uint32_t accessCode, const CardRecord* record,
                          CardBytes* expected);

// Ends by reading the card back. Also fails for a record that a card cannot hold.
int BuildWriteCardRequest(SPCarderFrame* frame, uint32_t accessCode, const CardRecord* record,
                          CardBytes* expected);

}  // namespace keyvane
