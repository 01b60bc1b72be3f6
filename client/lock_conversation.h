#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "client/conversation.h"
#include "client/lock_family.h"

namespace keyvane {

// The `id` of a record that only serves as an example to match.
inline constexpr int64_t kAnyId = -1;

enum RecordStatus : int32_t { kAdded = 0, kCardWritten = 1, kClosedByRoom = 2, kClosedByCard = 3 };
enum LockState : int32_t { kVacant = 0, kOccupied = 1 };

// The steps that reading, check-in and check-out are made of.
template <class Family>
class LockConversation : public Conversation {
 public:
  using Lock = typename Family::Lock;
  using Record = typename Family::Record;

  // `port` and `a1` only pass through to the card callbacks.
  LockConversation(LockClient& client, const char* port, int a1)
      : Conversation(client), port(port), a1(a1) {}

  // Comes first: it fills `settings`.
  int Begin() {
    proto::MainCfg configuration;
    const int result = FetchConfiguration(configuration);
    settings = Family::SettingsIn(configuration);
    return result;
  }

  int FindLock(const int* info, Lock& found) {
    const auto numbered = [](auto* example, int32_t number) {
      example->set_id(kAnyId);
      example->set_seqid(number);
      return example;
    };
    auto* lock = numbered(NewLockRequest(RPCMessage::GetObjects), info[kRoomWord]);
    auto* floor = numbered(lock->mutable_owner(), info[kFloorWord]);
    numbered(floor->mutable_owner(), info[kBuildingWord]);
    return SendQuery(
        [&](const RPCMessage& reply) { return KeepFirst(Family::Locks(reply), found); });
  }

  // Events about other desks' locks count only once between them, or two would end the wait before
  // the server has said a word about ours.
  int UpdateLock(const Lock& lock, int32_t state) {
    Lock& updated = *NewLockRequest(RPCMessage::UpdateObjects) = lock;
    updated.set_state(state);
    const auto isOurs = [&](const Lock& listed) { return listed.id() == lock.id(); };
    bool heardOfOthers = false;
    return SendChange([&](const RPCMessage& reply) {
      const auto& locks = Family::Locks(reply);
      return std::any_of(locks.begin(), locks.end(), isOurs) ||
             (!locks.empty() && !std::exchange(heardOfOthers, true));
    });
  }

  // Replaces `record`, an example, with the first that matches it.
  int FindRecord(Record& record) {
    NewRecordRequest(RPCMessage::GetObjects, record).set_withconditions(true);
    return SendQuery(
        [&](const RPCMessage& reply) { return KeepFirst(Family::Records(reply), record); });
  }

  // Adds or updates `record`, and replaces it with the server's echo: an empty record, without an
  // id, if none came. Every desk hears of every change, so we know ours by the session in it.
  int StoreRecord(RPCMessage::ASDUType type, Record& record) {
    record.set_createsessionid(client.SessionId());
    NewRecordRequest(type, record);
    record.Clear();
    return SendChange([&](const RPCMessage& reply) {
      const auto& records = Family::Records(reply);
      return !records.empty() && records[0].createsessionid() == client.SessionId() &&
             KeepFirst(records, record);
    });
  }

  // Changes every record that matches `example`.
  int UpdateRecords(Record& example) {
    example.set_createsessionid(client.SessionId());
    NewRecordRequest(RPCMessage::UpdateObjects, example);
    return SendUnannouncedChange();
  }

  bool ReadCard(CardRecord& card) { return CallBack(client.readCallback, &card); }
  bool WriteCard(CardRecord& card) { return CallBack(client.writeCallback, &card); }
  bool ClearCard() { return CallBack(client.clearCallback); }

  FamilySettings settings;

 private:
  Lock* NewLockRequest(RPCMessage::ASDUType type) {
    auto& request = Family::LockRequest(NewRequest(type));
    request.set_withconditions(true);
    return request.add_locks();
  }

  auto& NewRecordRequest(RPCMessage::ASDUType type, const Record& record) {
    auto& request = Family::RecordRequest(NewRequest(type));
    *request.add_operationrecords() = record;
    return request;
  }

  bool CallBack(auto* callback, auto... card) {
    return callback && callback(port, a1, settings.accessCode, card...) == KEYVANE_OK;
  }

  const char* port;
  int a1;
};

}  // namespace keyvane
