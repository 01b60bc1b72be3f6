#include "driver/card_operations.h"

#include "driver/card_record.h"
#include "driver/card_requests.h"
#include "driver/driver.h"
#include "driver/exchange.h"

namespace keyvane {
namespace {

bool FetchCard(EncoderLink& link) {
  return BuildReadCardRequest(&link.request) == KEYVANE_OK && link.Run();
}

bool ReadRecord(EncoderLink& link, CardRecord* record) {
  return FetchCard(link) && DecodeCardRecord(&link.reply, record) == KEYVANE_OK;
}

}  // namespace

int ReadCardWorker(const char* port, int /*a1*/, uint32_t /*accessCode*/, CardRecord* out) {
  if (!port || !out) return KEYVANE_FAILED;
  *out = {};
  EncoderLink link(port);
  return ResultOf(link.port.Open() && ReadRecord(link, out));
}

int ClearCardWorker(const char* port, int /*a1*/, uint32_t accessCode) {
  EncoderLink link(port);
  CardRecord record{};
  CardBytes expected{};
  const bool sent =
      link.port.Open() && ReadRecord(link, &record) &&
      BuildClearCardRequest(&link.request, accessCode, &record, &expected) == KEYVANE_OK &&
      link.Run();
  // The encoder answers a block write even if the card ignored it, as under a wrong access code.
  return ResultOf(sent && FetchCard(link) && CardBytesOf(link.reply) == expected);
}

int WriteCardWorker(const char* port, int /*a1*/, uint32_t accessCode, CardRecord* record) {
  if (!record || record->systemCode == 0) return KEYVANE_FAILED;
  EncoderLink link(port);
  CardBytes expected{};
  return ResultOf(BuildWriteCardRequest(&link.request, accessCode, record, &expected) ==
                      KEYVANE_OK &&
                  link.port.Open() && link.Run() && CardBytesOf(link.reply) == expected);
}

}  // namespace keyvane
