// Door locks and cabinet locks have twin messages under different names. Every operation is written
// once, over one of the two descriptions here.
#pragma once

#include <cstdint>
#include <optional>

#include "client/lock_client.h"
#include "client/room_address.h"
#include "driver/issue_stamp.h"

namespace keyvane {

// The words of the host's roomInfo or lockInfo.
enum InfoWord { kBuildingWord, kFloorWord, kRoomWord, kFlagWord, kUnitWord, kCountWord };

// One family's share of the server's configuration. What the server leaves out counts as 0.
struct FamilySettings {
  int32_t systemCode = 0;
  uint32_t accessCode = 0;
  int32_t checkOutHour = 0;
  std::optional<StampFormat> stampFormat;  // none for a lock driver that we do not know
};

struct Doors {
  using Lock = proto::LockDoorLock;
  using Record = proto::OperationRecordDoorLock;

  static auto& LockRequest(RPCMessage& m) { return *m.mutable_lockdoorlockrequest(); }
  static auto& RecordRequest(RPCMessage& m) { return *m.mutable_operationrecorddoorlockrequest(); }
  static auto& Locks(const RPCMessage& m) { return m.lockdoorlockresponse().locks(); }
  static auto& Records(const RPCMessage& m) {
    return m.operationrecorddoorlockresponse().operationrecords();
  }

  static FamilySettings SettingsIn(const proto::MainCfg& cfg) {
    std::optional<StampFormat> format;
    if (cfg.driverdoorlock() == 0) format = kStampFormatA;
    if (cfg.driverdoorlock() == 1 || cfg.driverdoorlock() == 2) format = kStampFormatB;
    return {cfg.seqiddoorlock(), static_cast<uint32_t>(cfg.agentiddoorlock()),
            cfg.defcheckouthourdoorlock(), format};
  }

  // A door's card carries the packed address, its widths and the validity.
  static bool FillCard(CardRecord& card, const Record& record, const int* roomInfo) {
    card.addressBits = {record.numofbuildingbits(), record.numoffloorbits(),
                        record.numoflockbits()};
    const auto [building, floor, room] = card.addressBits;
    if (!IsAddressWidth(building) || !IsAddressWidth(floor) || !IsAddressWidth(room)) return false;
    card.roomAddress = PackRoomAddress(PlaceOf(record.lock()), card.addressBits);
    card.validityUnit = roomInfo[kUnitWord];
    card.validityCount = roomInfo[kCountWord];
    return true;
  }
};

struct Cabinets {
  using Lock = proto::LockCabinetLock;
  using Record = proto::OperationRecordCabinetLock;

  static auto& LockRequest(RPCMessage& m) { return *m.mutable_lockcabinetlockrequest(); }
  static auto& RecordRequest(RPCMessage& m) {
    return *m.mutable_operationrecordcabinetlockrequest();
  }
  static auto& Locks(const RPCMessage& m) { return m.lockcabinetlockresponse().locks(); }
  static auto& Records(const RPCMessage& m) {
    return m.operationrecordcabinetlockresponse().operationrecords();
  }

  static FamilySettings SettingsIn(const proto::MainCfg& cfg) {
    std::optional<StampFormat> format;
    if (cfg.drivercabinetlock() == 0) format = kStampFormatB;
    return {cfg.seqidcabinetlock(), static_cast<uint32_t>(cfg.agentidcabinetlock()),
            cfg.defcheckouthourcabinetlock(), format};
  }

  // A cabinet's card carries the three numbers themselves, where a door's has the widths.
  static bool FillCard(CardRecord& card, const Record& record, const int* /*lockInfo*/) {
    const auto [region, subregion, lock] = PlaceOf(record.lock());
    card.addressBits = {region, subregion, lock};
    return true;
  }
};

}  // namespace keyvane
