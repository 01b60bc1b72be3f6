#pragma once

#include <functional>

#include "client/lock_client.h"

namespace keyvane {

// The requests of one operation, one at a time, in one envelope that also receives the replies.
// Fill in NewRequest(), then call the Send function that matches the way the server answers it.
class Conversation {
 public:
  // Keeps what it needs of a reply, and tells whether that held data for us.
  using DataTaker = std::function<bool(const RPCMessage&)>;

  explicit Conversation(LockClient& client) : client(client) {}

  RPCMessage& NewRequest(RPCMessage::ASDUType type);

  int Send(const ReplyRule& rule);

  // Awaits data and the end of the list, or data twice. An empty list counts as a refusal.
  int SendQuery(const DataTaker& take);

  // Awaits any amount of data, none included, and the end of the list.
  int SendPageQuery(const std::function<void(const RPCMessage&)>& take);

  // Awaits a confirmation and the event that announces the change: two replies of either sort.
  int SendChange(const DataTaker& take);

  // Awaits one confirmation.
  int SendUnannouncedChange();

  // The first request of every operation.
  int FetchConfiguration(proto::MainCfg& configuration);

  LockClient& client;

 private:
  RPCMessage message;
};

// Copies the first element of a reply's list, if it has one.
bool KeepFirst(const auto& list, auto& kept) {
  if (!list.empty()) kept = list[0];
  return !list.empty();
}

}  // namespace keyvane
