#include "client/lock_client.h"

#include <prerror.h>
#include <prprf.h>

#include <utility>

#include "client/conversation.h"

using namespace keyvane;

int LockClient::Connect(const char* host, int port, const char* name, const char* password) {
  channel.reset();
  sessionId = 0;
  front = Front::kUnknown;

  channelConfig = {.port = static_cast<uint16_t>(port)};
  PR_snprintf(channelConfig.host.data(), sizeof channelConfig.host, "%s", host);
  auto connection = std::make_unique<TTCPClientComm>(&channelConfig);
  PR_SetError(0, 0);  // not every failure of Open sets one, and an old one must not count
  const bool connected = connection->Open();
  channel = std::move(connection);
  if (!connected) {
    return PR_GetError() == PR_OUT_OF_MEMORY_ERROR ? KEYVANE_FAILED : KEYVANE_CONNECT_FAILED;
  }

  Conversation conversation(*this);
  auto& account = *conversation.NewRequest(RPCMessage::Connect).mutable_connectrequest();
  account.set_name(name);
  account.set_password(password);
  // Any reply short of a refusal ends the wait, but only a confirmation grants a session.
  return conversation.Send([this](const RPCMessage& reply) {
    if (reply.cot() == RPCMessage::Actcon) sessionId = reply.id();
    return KEYVANE_OK;
  });
}
