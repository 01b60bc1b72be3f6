// The door-open log, and the firmware version at its head. These requests bypass the framing and
// the exchange engine but use its buffers, so they too run under gDriverLock.
#pragma once

#include <optional>
#include <span>

#include "keyvane.h"

namespace keyvane {

static_assert(sizeof(DoorOpenRecord) == 28);

// `out` has at most KEYVANE_DOOR_LOG_ENTRIES elements. A failure leaves it untouched.
bool ReadDoorLog(const char* portName, std::span<DoorOpenRecord> out);
bool ClearDoorLog(const char* portName);
std::optional<int> ReadFirmwareVersion(const char* portName);

}  // namespace keyvane
