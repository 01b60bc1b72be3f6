#include "sim/hotel.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

using Lock = proto::LockDoorLock;
using Record = proto::OperationRecordDoorLock;

constexpr int kOpenStatus = 1;

template <class To>
To Twin(const google::protobuf::Message& from) {
  To to;
  to.ParseFromString(from.SerializeAsString());
  return to;
}

// Every response is one list under field 1, so one filled as a door's can become a cabinet's.
template <class Response>
Replies WithData(const RPCMessage& request, Response* (RPCMessage::*payload)(),
                 const google::protobuf::Message& list) {
  const bool query = request.type() == RPCMessage::GetObjects;
  RPCMessage data = ReplyTo(request, query ? RPCMessage::Introgen : RPCMessage::Spont);
  const bool empty = (*(data.*payload)() = Twin<Response>(list)).ByteSizeLong() == 0;
  const RPCMessage end = ReplyTo(request, query ? RPCMessage::Actterm : RPCMessage::Actcon);
  if (empty) return {end};
  return query ? Replies{data, end} : Replies{end, data};
}

template <class Element>
void CopyPage(const auto& request, const std::vector<Element>& all,
              google::protobuf::RepeatedPtrField<Element>* page) {
  const auto first = std::min<long>(request.offset(), std::ssize(all));
  const auto count = std::min<long>(request.limit(), std::ssize(all) - first);
  page->Add(all.begin() + first, all.begin() + first + count);
}

// Ids count from 1, in the order of the list.
auto& WithId(auto& all, int64_t id) { return all.at(static_cast<size_t>(id - 1)); }

auto& Append(auto& all) {
  all.emplace_back();
  all.back().set_id(std::ssize(all));
  return all.back();
}

auto Numbers(const Lock& lock) {
  return std::tuple(lock.owner().owner().seqid(), lock.owner().seqid(), lock.seqid());
}

bool Matches(const Record& example, const Record& record) {
  return (!example.has_seqid() || example.seqid() == record.seqid()) &&
         (!example.has_status() || example.status() == record.status()) &&
         (!example.has_lock() || example.lock().id() == record.lock().id());
}

bool IsOpenFor(const Lock& lock, const Record& record) {
  return record.status() == kOpenStatus && record.lock().id() == lock.id();
}

proto::LockDoorLockResponse AnswerLocks(Estate& estate, RPCMessage::ASDUType type,
                                        const proto::LockDoorLockRequest& request) {
  proto::LockDoorLockResponse response;
  if (type == RPCMessage::UpdateObjects) {
    Lock& lock = WithId(estate.locks, request.locks(0).id());
    lock.set_state(request.locks(0).state());
    *response.add_locks() = lock;
  } else if (request.withconditions()) {
    for (const Lock& lock : estate.locks) {
      if (Numbers(lock) == Numbers(request.locks(0))) *response.add_locks() = lock;
    }
  } else {
    CopyPage(request, estate.locks, response.mutable_locks());
  }
  return response;
}

Record AddRecord(Estate& estate, Record record) {
  // Both stamp formats start with five bits that a card keeps. When those run out, the hour goes
  // up.
  constexpr uint32_t kStampsPerHour = 32;
  constexpr uint32_t kOneHour = 1 << 11;
  const auto earlier = static_cast<uint32_t>(estate.records.size());
  record.set_id(earlier + 1);
  record.set_seqid(static_cast<int32_t>(estate.firstStamp + earlier / kStampsPerHour * kOneHour +
                                        earlier % kStampsPerHour));
  record.set_numofbuildingbits(estate.buildingBits);
  record.set_numoffloorbits(estate.floorBits);
  record.set_numoflockbits(estate.roomBits);
  return estate.records.emplace_back(std::move(record));
}

// When a record is closed, the echo tells how the room stood just before.
Record UpdateRecord(Estate& estate, const Record& record) {
  Record echo = record;
  if (record.status() > kOpenStatus) {
    Lock& lock = *echo.mutable_lock() = WithId(estate.locks, record.lock().id());
    lock.set_numofmates(static_cast<int32_t>(std::ranges::count_if(
        estate.records, [&](const Record& other) { return IsOpenFor(lock, other); })));
  }
  WithId(estate.records, record.id()) = record;
  return echo;
}

proto::OperationRecordDoorLockResponse AnswerRecords(
    Estate& estate, RPCMessage::ASDUType type,
    const proto::OperationRecordDoorLockRequest& request) {
  proto::OperationRecordDoorLockResponse response;
  const Record& given = request.operationrecords(0);
  if (type == RPCMessage::GetObjects) {
    for (const Record& record : estate.records) {
      if (Matches(given, record)) *response.add_operationrecords() = record;
    }
  } else if (type == RPCMessage::AddObjects) {
    *response.add_operationrecords() = AddRecord(estate, given);
  } else if (given.id() > 0) {
    *response.add_operationrecords() = UpdateRecord(estate, given);
  } else {
    for (Record& record : estate.records) {
      if (IsOpenFor(given.lock(), record)) record.set_status(given.status());
    }
  }
  return response;
}

Replies AnswerSession(Hotel& hotel, const RPCMessage& request) {
  const auto type = request.type();
  if (request.has_maincfgrequest()) {
    proto::MainCfgResponse list;
    *list.add_maincfgs() = hotel.configuration;
    return WithData(request, &RPCMessage::mutable_maincfgresponse, list);
  }
  if (request.has_buildingdoorlockrequest()) {
    proto::BuildingDoorLockResponse list;
    CopyPage(request.buildingdoorlockrequest(), hotel.doors.buildings, list.mutable_buildings());
    return WithData(request, &RPCMessage::mutable_buildingdoorlockresponse, list);
  }
  if (request.has_floordoorlockrequest()) {
    proto::FloorDoorLockResponse list;
    CopyPage(request.floordoorlockrequest(), hotel.doors.floors, list.mutable_floors());
    return WithData(request, &RPCMessage::mutable_floordoorlockresponse, list);
  }
  if (request.has_lockdoorlockrequest()) {
    return WithData(request, &RPCMessage::mutable_lockdoorlockresponse,
                    AnswerLocks(hotel.doors, type, request.lockdoorlockrequest()));
  }
  if (request.has_lockcabinetlockrequest()) {
    const auto twin = Twin<proto::LockDoorLockRequest>(request.lockcabinetlockrequest());
    return WithData(request, &RPCMessage::mutable_lockcabinetlockresponse,
                    AnswerLocks(hotel.cabinets, type, twin));
  }
  if (request.has_operationrecorddoorlockrequest()) {
    return WithData(request, &RPCMessage::mutable_operationrecorddoorlockresponse,
                    AnswerRecords(hotel.doors, type, request.operationrecorddoorlockrequest()));
  }
  if (request.has_operationrecordcabinetlockrequest()) {
    const auto twin =
        Twin<proto::OperationRecordDoorLockRequest>(request.operationrecordcabinetlockrequest());
    return WithData(request, &RPCMessage::mutable_operationrecordcabinetlockresponse,
                    AnswerRecords(hotel.cabinets, type, twin));
  }
  return {ReplyTo(request, RPCMessage::Actcon, proto::Result::InvalidASDUFormat)};
}

}  // namespace

void Estate::AddLock(int building, int floor, int room, const std::string& name) {
  if (buildings.empty() || buildings.back().seqid() != building) {
    Append(buildings).set_seqid(building);
  }
  if (floors.empty() || floors.back().seqid() != floor ||
      floors.back().owner().seqid() != building) {
    Append(floors).set_seqid(floor);
    *floors.back().mutable_owner() = buildings.back();
  }
  Lock& lock = Append(locks);
  lock.set_seqid(room);
  lock.set_name(name);
  *lock.mutable_owner() = floors.back();
}

Hotel::Hotel(std::string account, uint32_t doorAccessCode) : account(std::move(account)) {
  configuration.set_id(1);
  configuration.set_seqiddoorlock(0x1234);
  configuration.set_seqidcabinetlock(0x5678);
  configuration.set_defcheckouthourdoorlock(12);
  configuration.set_defcheckouthourcabinetlock(22);
  configuration.set_agentiddoorlock(doorAccessCode);
}

Replies Hotel::Answer(const RPCMessage& request) {
  if (request.type() == RPCMessage::Connect) {
    const auto& given = request.connectrequest();
    if (given.name() != account || given.password() != account) {
      return {ReplyTo(request, RPCMessage::Actcon, proto::Result::InvalidUserOrPassword)};
    }
    RPCMessage granted = ReplyTo(request, RPCMessage::Actcon);
    granted.set_id(nextSession++);
    return {granted};
  }
  if (request.id() < kFirstSession || request.id() >= nextSession) {
    return {ReplyTo(request, RPCMessage::Actcon, proto::Result::UnknownSession)};
  }
  return AnswerSession(*this, request);
}

RPCMessage ReplyTo(const RPCMessage& request, RPCMessage::Cot cot, proto::Result::Error error) {
  RPCMessage reply;
  reply.set_id(request.id());
  reply.set_dir(RPCMessage::S2C);
  reply.set_type(request.type());
  reply.set_cot(cot);
  reply.mutable_result()->set_error(error);
  return reply;
}

}  // namespace sim
