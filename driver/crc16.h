// CRC-16/MODBUS. On the wire its low byte goes first.
#pragma once

#include <cstdint>

namespace keyvane {

// The CRC in wire order, that is with its low byte in bits 8 to 15; -1 if `count` is 0.
int Crc16Modbus(const uint8_t* bytes, uint16_t count);

// Writes the CRC of `count` bytes behind them. The buffer needs room for two more.
void AppendCrc16Modbus(uint8_t* bytes, uint16_t count);

// 1 if the last two of more than two bytes are the CRC of the others, else 0.
int CheckCrc16Modbus(const uint8_t* bytes, int count);

}  // namespace keyvane
