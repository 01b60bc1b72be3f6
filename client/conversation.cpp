#include "client/conversation.h"

namespace keyvane {
namespace {

constexpr int kRepliesPerRequest = 2;
constexpr int64_t kMainCfgId = 1;

std::optional<int> DoneIf(bool done) {
  return done ? std::optional<int>(KEYVANE_OK) : std::nullopt;
}

}  // namespace

RPCMessage& Conversation::NewRequest(RPCMessage::ASDUType type) {
  message.Clear();
  message.set_id(client.SessionId());
  message.set_dir(RPCMessage::C2S);
  message.set_type(type);
  message.set_cot(RPCMessage::Act);
  return message;
}

int Conversation::Send(const ReplyRule& rule) {
  if (const int failure = client.SendMessage(&message)) return failure;
  return client.AwaitReply(message, message.type(), rule);
}

int Conversation::SendQuery(const DataTaker& take) {
  int count = 0;
  return Send([&](const RPCMessage& reply) -> std::optional<int> {
    if (reply.cot() == RPCMessage::Actterm) return count > 0 ? KEYVANE_OK : KEYVANE_REFUSED;
    if (reply.cot() == RPCMessage::Introgen && take(reply)) ++count;
    return DoneIf(count == kRepliesPerRequest);
  });
}

int Conversation::SendPageQuery(const std::function<void(const RPCMessage&)>& take) {
  return Send([&](const RPCMessage& reply) {
    if (reply.cot() == RPCMessage::Introgen) take(reply);
    return DoneIf(reply.cot() == RPCMessage::Actterm);
  });
}

int Conversation::SendChange(const DataTaker& take) {
  int count = 0;
  return Send([&](const RPCMessage& reply) {
    if (reply.cot() == RPCMessage::Actcon) ++count;
    if (reply.cot() == RPCMessage::Spont && take(reply)) ++count;
    return DoneIf(count == kRepliesPerRequest);
  });
}

int Conversation::SendUnannouncedChange() {
  return Send([](const RPCMessage& reply) { return DoneIf(reply.cot() == RPCMessage::Actcon); });
}

int Conversation::FetchConfiguration(proto::MainCfg& configuration) {
  auto& request = *NewRequest(RPCMessage::GetObjects).mutable_maincfgrequest();
  request.set_withconditions(true);
  request.add_maincfgs()->set_id(kMainCfgId);
  return SendQuery([&](const RPCMessage& reply) {
    return KeepFirst(reply.maincfgresponse().maincfgs(), configuration);
  });
}

}  // namespace keyvane
