#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Protobuf.pb.h"
#include "driver/channel.h"
#include "keyvane.h"

namespace keyvane {

namespace proto = vorasi::keyvane;
using proto::RPCMessage;

// Judges one reply of a wait: the wait's result, or nothing to go on waiting.
using ReplyRule = std::function<std::optional<int>(const RPCMessage&)>;

}  // namespace keyvane

// One connection to the lock server, for one thread at a time. It is the host's opaque handle, and
// so lives outside our namespace. Results are those of keyvane.h; the exports check the arguments.
struct LockClient {
  LockClient(ClearCardCallback clear, ReadCardCallback read, WriteCardCallback write)
      : clearCallback(clear), readCallback(read), writeCallback(write) {}
  virtual ~LockClient() = default;

  int Connect(const char* host, int port, const char* name, const char* password);
  [[nodiscard]] int64_t SessionId() const { return sessionId; }

  int DoReadCard4Doorlock(const char* port, int a1, uint32_t* out);
  int DoReadCard4Cabinetlock(const char* port, int a1, uint32_t* out);
  int DoCheckIn4Doorlock(const char* port, int a1, const char* guestName, const int* roomInfo);
  int DoCheckIn4Cabinetlock(const char* port, int a1, const char* guestName, const int* lockInfo);
  int DoCheckOut4Doorlock(const char* port, int a1, const int* roomInfo);
  int DoCheckOut4Cabinetlock(const char* port, int a1, const int* lockInfo);
  int DoDumpRoomAddress(const char* path, int kind);

  int SendMessage(const keyvane::RPCMessage* message);

  // The one loop behind every wait. It skips what is not the server's reply to a `type` request,
  // ends on a refusal, and shows `rule` the rest: successful replies, and spontaneous ones.
  int AwaitReply(keyvane::RPCMessage& message, keyvane::RPCMessage::ASDUType type,
                 const keyvane::ReplyRule& rule);

  const ClearCardCallback clearCallback;
  const ReadCardCallback readCallback;
  const WriteCardCallback writeCallback;

 private:
  // What stands at the front of recvBuffer.
  enum class Front {
    kFrame,       // the start of a frame, or nothing
    kStaleFrame,  // the start of a frame from before this wait, to be dropped once it is whole
    kUnknown,     // nothing that we can rely on; the next wait starts with an empty buffer
  };

  int ReceiveMessage(keyvane::RPCMessage* message);
  bool TakeBufferedMessage(keyvane::RPCMessage* message);
  void ReceiveBytes();
  void DropLeftovers();

  keyvane::ChannelConfig channelConfig;
  std::unique_ptr<keyvane::TComm> channel;
  std::string sendBuffer;
  std::string recvBuffer;
  Front front = Front::kFrame;
  int64_t sessionId = 0;
};
