// What the simulated lock server knows, and how it answers a request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Protobuf.pb.h"

namespace sim {

namespace proto = vorasi::keyvane;
using proto::RPCMessage;
using Replies = std::vector<RPCMessage>;

// One family's locks and records. Cabinets are kept in the door messages, their twins on the wire.
struct Estate {
  // Adds a building and a floor too, unless they are those of the lock before.
  void AddLock(int building, int floor, int room, const std::string& name);

  std::vector<proto::BuildingDoorLock> buildings;
  std::vector<proto::FloorDoorLock> floors;
  std::vector<proto::LockDoorLock> locks;
  std::vector<proto::OperationRecordDoorLock> records;

  // The issue stamp of the first record. Later ones count up in bits that every card keeps.
  uint32_t firstStamp = 0;
  int buildingBits = 3;
  int floorBits = 4;
  int roomBits = 5;
};

struct Hotel {
  static constexpr int64_t kFirstSession = 42;

  // System codes 0x1234 for doors and 0x5678 for cabinets, lock drivers 0, check-out at 12 and at
  // 22, and no locks yet.
  Hotel(std::string account, uint32_t doorAccessCode);

  Replies Answer(const RPCMessage& request);

  std::string account;  // both name and password
  proto::MainCfg configuration;
  Estate doors;
  Estate cabinets;
  int64_t nextSession = kFirstSession;
};

RPCMessage ReplyTo(const RPCMessage& request, RPCMessage::Cot cot,
                   proto::Result::Error error = proto::Result::Success);

}  // namespace sim
