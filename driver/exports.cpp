// The exports that need no server. keyvane.h documents them.
#include <utility>

#include "driver/access_code.h"
#include "driver/beep.h"
#include "driver/card_operations.h"
#include "driver/door_log.h"
#include "driver/driver.h"
#include "driver/exchange.h"
#include "driver/platform/platform.h"
#include "driver/port_search.h"
#include "driver/traffic_mirror.h"
#include "keyvane.h"

using namespace keyvane;

int ReadCard(const char* port, int a1, uint32_t a2, CardRecord* out) {
  return RunLockedExport([&] { return ReadCardWorker(port, a1, a2, out); });
}

int CheckCardWritable(const char* port, int a1, uint32_t a2) {
  constexpr uint32_t kQuickTimeoutMs = 200;
  return RunLockedExport([&] {
    const ScopedReplyTimeout timeout(kQuickTimeoutMs);
    CardRecord discarded;
    return ReadCardWorker(port, a1, a2, &discarded);
  });
}

int ClearCard(const char* port, int a1, uint32_t accessCode) {
  return RunLockedExport([&] { return ClearCardWorker(port, a1, accessCode); });
}

int ClearCardWithUI(const char* port, int a1, uint32_t accessCode) {
  return ClearCard(port, a1, accessCode);
}

int WriteCard(const char* port, int a1, uint32_t accessCode, CardRecord* record) {
  return RunLockedExport([&] { return WriteCardWorker(port, a1, accessCode, record); });
}

int WriteCardWithUI(const char* port, int a1, uint32_t accessCode, CardRecord* record) {
  return WriteCard(port, a1, accessCode, record);
}

int FireBeep(const char* port, int /*a1*/, int milliseconds) {
  return RunLockedExport([&] {
    EncoderLink link(port);
    return ResultOf(link.port.Open() &&
                    SendBeep(link.port, link.request, link.reply, milliseconds));
  });
}

int ReadDoorOpenRecord(const char* port, int /*a1*/, DoorOpenRecord* out, unsigned max) {
  return RunLockedExport([&] {
    return ResultOf(out && max <= KEYVANE_DOOR_LOG_ENTRIES && ReadDoorLog(port, {out, max}));
  });
}

int ClearDoorOpenRecord(const char* port) {
  return RunLockedExport([&] { return ResultOf(ClearDoorLog(port)); });
}

int GetFirmwareVersion(const char* port) {
  return RunLockedExport([&] { return ReadFirmwareVersion(port).value_or(KEYVANE_FAILED); });
}

int FindPort(const char names[][KEYVANE_PORT_NAME_SIZE], int count) {
  return RunLockedExport([&] { return SearchPorts(names, count); });
}

int CCCBBB(const char* port, uint32_t accessCode, int mode) {
  return RunLockedExport(
      [&] { return ResultOf(mode == 1 && FormatCardUnderCode(port, accessCode)); });
}

int DDDCCC(const char* port, uint32_t accessCode) {
  return RunLockedExport([&] { return ResultOf(ResetCardUnderCode(port, accessCode)); });
}

int TTTQQQ(const char* port, int /*a1*/, uint32_t accessCode) {
  return RunLockedExport([&] { return ResultOf(TestCardUnderCode(port, accessCode)); });
}

int SetupSystemTime(uint16_t year, uint16_t month, uint16_t dayOfWeek, uint16_t day, uint16_t hour,
                    uint16_t minute, uint16_t second, uint16_t milliseconds) {
  const auto monthFromOne = static_cast<uint16_t>(month + 1);
  return ResultOf(
      platform::SetClock({year, monthFromOne, dayOfWeek, day, hour, minute, second, milliseconds}));
}

int BuildDriver() { return KEYVANE_OK; }

int DestroyDriver() {
  delete std::exchange(gSpy, nullptr);
  return KEYVANE_OK;
}

int GetMifareCardPhyID() { return KEYVANE_FAILED; }

int ReadCardEx() { return KEYVANE_FAILED; }

int WriteCardEx() { return KEYVANE_FAILED; }
