// The room-address dump: every door lock with its packed address, as a text file.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/conversation.h"
#include "client/room_address.h"
#include "driver/driver.h"

using namespace keyvane;

namespace {

constexpr int32_t kPageSize = 800;
constexpr int32_t kAddressSize = 32;

// All that the file needs of a lock, and a fraction of its record's size.
struct Room {
  std::string name;
  Place place;
};

// At least two bits, and enough that no number is all ones, which would be a wildcard.
int32_t WidthFor(int32_t largest) {
  return std::max(2, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(largest) + 1)));
}

// Pages through the buildings, the floors or the locks, until a page brings nothing. `recordsIn`
// gives the list in a reply, and `width` receives the address width that the level needs.
int FetchLevel(Conversation& conversation, auto requestIn, const auto& recordsIn, int32_t& width) {
  int32_t largest = 0;
  for (uint32_t offset = 0, received = 0;; offset = received) {
    auto& request = *(conversation.NewRequest(RPCMessage::GetObjects).*requestIn)();
    request.set_withconditions(false);
    request.set_offset(static_cast<int32_t>(offset));
    request.set_limit(kPageSize);
    const int failure = conversation.SendPageQuery([&](const RPCMessage& reply) {
      for (const auto& record : recordsIn(reply)) {
        largest = std::max(largest, record.seqid());
        ++received;
      }
    });
    width = WidthFor(largest);
    if (failure || received == offset) return failure;
  }
}

int FetchRooms(Conversation& conversation, std::vector<Room>& rooms, CardAddressBits& widths) {
  const auto buildings = [](const RPCMessage& reply) -> auto& {
    return reply.buildingdoorlockresponse().buildings();
  };
  const auto floors = [](const RPCMessage& reply) -> auto& {
    return reply.floordoorlockresponse().floors();
  };
  const auto keepLocks = [&](const RPCMessage& reply) -> auto& {
    const auto& locks = reply.lockdoorlockresponse().locks();
    for (const auto& lock : locks) rooms.push_back({lock.name(), PlaceOf(lock)});
    return locks;
  };
  if (const int failure = FetchLevel(conversation, &RPCMessage::mutable_buildingdoorlockrequest,
                                     buildings, widths.building)) {
    return failure;
  }
  if (const int failure = FetchLevel(conversation, &RPCMessage::mutable_floordoorlockrequest,
                                     floors, widths.floor)) {
    return failure;
  }
  return FetchLevel(conversation, &RPCMessage::mutable_lockdoorlockrequest, keepLocks, widths.room);
}

bool WriteRooms(const char* path, const std::vector<Room>& rooms, const CardAddressBits& widths) {
  // Binary, or Windows would turn each CR LF into CR CR LF.
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path, "wb"), &std::fclose);
  if (!file) return false;
  std::fputs("order\tname\taddress\r\n", file.get());
  for (int order = 0; const Room& room : rooms) {
    std::fprintf(file.get(), "%d\t%s\t%d\r\n", order++, room.name.c_str(),
                 PackRoomAddress(room.place, widths));
  }
  return !std::ferror(file.get()) && std::fclose(file.release()) == 0;
}

}  // namespace

int LockClient::DoDumpRoomAddress(const char* path, int kind) {
  Conversation conversation(*this);
  proto::MainCfg unused;
  if (const int failure = conversation.FetchConfiguration(unused)) return failure;
  if (kind != KEYVANE_CLIENT_DUMP_ROOMS) return KEYVANE_OK;

  std::vector<Room> rooms;
  CardAddressBits widths{};
  if (const int failure = FetchRooms(conversation, rooms, widths)) return failure;
  return ResultOf(widths.building + widths.floor + widths.room <= kAddressSize &&
                  WriteRooms(path, rooms, widths));
}
