#include <array>
#include <bit>
#include <span>

#include "client/expiry.h"
#include "client/lock_conversation.h"
#include "settings.h"

using namespace keyvane;

namespace {

// The server keeps the last twelve words of the card record.
template <class Record>
void SetExtensions(Record& record, const CardRecord& card) {
  constexpr std::array kSetters{&Record::set_ext0, &Record::set_ext1,  &Record::set_ext2,
                                &Record::set_ext3, &Record::set_ext4,  &Record::set_ext5,
                                &Record::set_ext6, &Record::set_ext7,  &Record::set_ext8,
                                &Record::set_ext9, &Record::set_ext10, &Record::set_ext11};
  const auto words = std::bit_cast<std::array<int32_t, sizeof card / sizeof(int32_t)>>(card);
  const auto extensions = std::span(words).last(kSetters.size());
  for (size_t n = 0; n < kSetters.size(); ++n) (record.*kSetters[n])(extensions[n]);
}

// The zeros and the empty text are set on purpose: a server can tell them from absent fields.
template <class Family>
auto NewRecord(const typename Family::Lock& lock, const char* guestName, bool flag, PRTime now,
               PRTime expiry) {
  typename Family::Record record;
  record.set_id(0);
  record.set_seqid(0);  // the server assigns the issue stamp
  record.set_makecardtime(ServerTime(now));
  record.set_recyclecardtime(0);
  record.set_expirationtime(ServerTime(expiry));
  record.set_creator(kServiceAccount);
  record.set_owner(guestName);
  record.set_ownerid("");
  record.set_type(KEYVANE_KIND_GUEST);
  record.set_status(kAdded);
  record.set_isreportlost(flag);
  record.set_substitute(0);
  SetExtensions(record, {});
  record.set_isbatchmode(false);
  *record.mutable_lock() = lock;
  return record;
}

// Nothing if the server's configuration or its record describes no card that we can make.
template <class Family>
std::optional<CardRecord> CardFor(const typename Family::Record& record,
                                  const FamilySettings& settings, const int* info,
                                  const CardExpiry& expiry) {
  CardRecord card{};
  if (!settings.stampFormat || !Family::FillCard(card, record, info)) return std::nullopt;
  card.systemCode = settings.systemCode;
  card.kind = record.type();
  card.stamp = settings.stampFormat->Unpack(static_cast<uint32_t>(record.seqid()));
  card.substitute = record.substitute();
  card.flag = info[kFlagWord];
  card.expiry = expiry;
  return card;
}

template <class Family>
int CheckIn(LockConversation<Family> desk, const char* guestName, const int* info) {
  typename Family::Lock lock;
  if (const int failure = desk.Begin()) return failure;
  if (const int failure = desk.FindLock(info, lock)) return failure;

  const PRTime now = PR_Now();
  const Expiry expiry =
      ExpiryOfStay(now, info[kUnitWord], info[kCountWord], desk.settings.checkOutHour);
  auto record = NewRecord<Family>(lock, guestName, info[kFlagWord] != 0, now, expiry.time);
  if (const int failure = desk.StoreRecord(RPCMessage::AddObjects, record)) return failure;
  if (!record.has_id()) return KEYVANE_REFUSED;  // without the echo there is no issue stamp

  auto card = CardFor<Family>(record, desk.settings, info, expiry.local);
  if (!card) return KEYVANE_FAILED;
  if (!desk.WriteCard(*card)) return KEYVANE_CARD_WRITE_FAILED;

  record.set_status(kCardWritten);
  SetExtensions(record, *card);  // a host's own callback may have changed them
  *record.mutable_lock() = lock;
  if (const int failure = desk.StoreRecord(RPCMessage::UpdateObjects, record)) return failure;
  return desk.UpdateLock(lock, kOccupied);
}

}  // namespace

int LockClient::DoCheckIn4Doorlock(const char* port, int a1, const char* guestName,
                                   const int* roomInfo) {
  return CheckIn<Doors>({*this, port, a1}, guestName, roomInfo);
}

int LockClient::DoCheckIn4Cabinetlock(const char* port, int a1, const char* guestName,
                                      const int* lockInfo) {
  return CheckIn<Cabinets>({*this, port, a1}, guestName, lockInfo);
}
