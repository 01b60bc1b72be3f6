#include "driver/card_requests.h"

#include "driver/messages.h"

namespace keyvane {
namespace {

void AppendWrite(SPCarderFrame& frame, uint32_t accessCode, const CardBytes& c) {
  const Block code = BlockOf(accessCode);
  frame.Append({kOpening,  //
                BlockWrite(1, code, {c[0], c[1], c[2], c[3]}),
                BlockWrite(2, code, {c[4], c[5], c[6], c[7]}),
                BlockWrite(3, code, {c[8], c[9], c[10], c[11]})});
}

void AppendRead(SPCarderFrame& frame) { frame.Append({BlockRead(1, kZeros), kOpening, kCardData}); }

}  // namespace

int BuildReadCardRequest(SPCarderFrame* frame) {
  if (!frame) return KEYVANE_FAILED;
  frame->Append({kOpening});
  AppendRead(*frame);
  return KEYVANE_OK;
}

int BuildClearCardRequest(SPCarderFrame* frame, uint32_t accessCode, const CardRecord* record,
                          CardBytes* expected) {
  if (!frame || !record || !expected) return KEYVANE_FAILED;
  *expected = {};
  AppendWrite(*frame, accessCode, *expected);
  return KEYVANE_OK;
}

int BuildWriteCardRequest(SPCarderFrame* frame, uint32_t accessCode, const CardRecord* record,
                          CardBytes* expected) {
  if (!frame || !record || !expected) return KEYVANE_FAILED;
  const auto card = EncodeCardRecord(*record);
  if (!card) return KEYVANE_FAILED;
  *expected = *card;
  AppendWrite(*frame, accessCode, *card);
  AppendRead(*frame);
  return KEYVANE_OK;
}

}  // namespace keyvane
