#include "client/expiry.h"
#include "client/lock_conversation.h"

using namespace keyvane;

namespace {

template <class Family>
auto AnyGuestRecord() {
  typename Family::Record example;
  example.set_id(kAnyId);
  example.set_type(KEYVANE_KIND_GUEST);
  return example;
}

void MarkClosed(auto& record, RecordStatus status) {
  record.set_status(status);
  record.set_recyclecardtime(ServerTime(PR_Now()));
}

// The lock keeps its state while a room-mate stays on.
int32_t StateAfterCheckOut(const auto& lock) {
  return lock.numofmates() > 1 ? lock.state() : kVacant;
}

template <class Family>
int CheckOutByRoom(LockConversation<Family>& desk, const int* info) {
  typename Family::Lock lock;
  if (const int failure = desk.FindLock(info, lock)) return failure;
  auto record = AnyGuestRecord<Family>();
  *record.mutable_lock() = lock;

  if (info[kFlagWord] != 0) {
    MarkClosed(record, kClosedByRoom);
    if (const int failure = desk.UpdateRecords(record)) return failure;
    return desk.UpdateLock(lock, kVacant);
  }

  record.set_status(kCardWritten);
  if (const int failure = desk.FindRecord(record)) return failure;
  MarkClosed(record, kClosedByRoom);
  if (const int failure = desk.StoreRecord(RPCMessage::UpdateObjects, record)) return failure;
  return desk.UpdateLock(lock, StateAfterCheckOut(record.lock()));
}

template <class Family>
int CheckOutByCard(LockConversation<Family>& desk) {
  CardRecord card{};
  if (!desk.ReadCard(card)) return KEYVANE_CARD_READ_FAILED;
  if (card.kind != KEYVANE_KIND_GUEST) return KEYVANE_NOT_A_GUEST_CARD;
  if (!desk.settings.stampFormat) return KEYVANE_FAILED;

  auto record = AnyGuestRecord<Family>();
  record.set_seqid(static_cast<int32_t>(desk.settings.stampFormat->Pack(card.stamp)));
  if (const int failure = desk.FindRecord(record)) return failure;

  // The card first: a record must not say "closed" while its card still opens the door.
  if (!desk.ClearCard()) return KEYVANE_CARD_CLEAR_FAILED;
  MarkClosed(record, kClosedByCard);
  if (const int failure = desk.StoreRecord(RPCMessage::UpdateObjects, record)) return failure;

  // Only the echo can tell us which lock to update.
  if (!record.has_lock()) return KEYVANE_REFUSED;
  return desk.UpdateLock(record.lock(), StateAfterCheckOut(record.lock()));
}

template <class Family>
int CheckOut(LockConversation<Family> desk, const int* info) {
  if (const int failure = desk.Begin()) return failure;
  return info ? CheckOutByRoom(desk, info) : CheckOutByCard(desk);
}

}  // namespace

int LockClient::DoCheckOut4Doorlock(const char* port, int a1, const int* roomInfo) {
  return CheckOut<Doors>({*this, port, a1}, roomInfo);
}

int LockClient::DoCheckOut4Cabinetlock(const char* port, int a1, const int* lockInfo) {
  return CheckOut<Cabinets>({*this, port, a1}, lockInfo);
}
