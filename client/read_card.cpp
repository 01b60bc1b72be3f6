#include "client/lock_conversation.h"

using namespace keyvane;

namespace {

template <class Family>
int DescribeCard(LockConversation<Family> desk, uint32_t* out) {
  if (const int failure = desk.Begin()) return failure;
  CardRecord card{};
  if (!desk.ReadCard(card)) return KEYVANE_CARD_READ_FAILED;
  if (!desk.settings.stampFormat) return KEYVANE_FAILED;
  if (out) {
    out[0] = static_cast<uint32_t>(card.kind);
    out[1] = desk.settings.stampFormat->Pack(card.stamp);
    out[2] = static_cast<uint32_t>(card.flag);
  }
  return KEYVANE_OK;
}

}  // namespace

int LockClient::DoReadCard4Doorlock(const char* port, int a1, uint32_t* out) {
  return DescribeCard<Doors>({*this, port, a1}, out);
}

int LockClient::DoReadCard4Cabinetlock(const char* port, int a1, uint32_t* out) {
  return DescribeCard<Cabinets>({*this, port, a1}, out);
}
