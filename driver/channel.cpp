#include "driver/channel.h"

#include <prnetdb.h>

namespace keyvane {
namespace {

// Each request is two sends. Under Nagle's algorithm the second would wait for the peer's delayed
// acknowledgement of the first.
void SendWithoutDelay(PRFileDesc* socket) {
  PRSocketOptionData option{};
  option.option = PR_SockOpt_NoDelay;
  option.value.no_delay = PR_TRUE;
  PR_SetSocketOption(socket, &option);
}

}  // namespace

// A failed parse leaves the any-address behind, which on some systems reaches this very machine.
bool TSocketComm::ParsePeer(PRNetAddr& address) const {
  return PR_InitializeNetAddr(PR_IpAddrAny, config->port, &address) == PR_SUCCESS &&
         PR_StringToNetAddr(config->host.data(), &address) == PR_SUCCESS &&
         address.raw.family == PR_AF_INET;
}

int TSocketComm::Transferred(PRInt32 result) {
  if (result >= 0) return result;
  ++config->errorCount;
  return 0;
}

int TTCPClientComm::Recv(void* buf, int len, int /*timeoutMs*/) {
  if (!isOpen) return 0;
  return Transferred(PR_Recv(socket.get(), buf, len, 0, PR_MillisecondsToInterval(kRecvWaitMs)));
}

int TTCPClientComm::Send(const void* buf, int len) {
  if (!isOpen) return 0;
  return Transferred(PR_Send(socket.get(), buf, len, 0, PR_INTERVAL_NO_TIMEOUT));
}

bool TTCPClientComm::Open() {
  Close();
  if (!ParsePeer(address)) return false;
  socket.reset(PR_NewTCPSocket());
  if (!socket) return false;
  SendWithoutDelay(socket.get());
  isOpen = PR_Connect(socket.get(), &address, PR_INTERVAL_NO_TIMEOUT) == PR_SUCCESS;
  if (!isOpen) Close();
  return isOpen;
}

void TTCPClientComm::Close() {
  if (socket) PR_Shutdown(socket.get(), PR_SHUTDOWN_BOTH);
  socket.reset();
  isOpen = false;
}

int TUDPComm::Send(const void* buf, int len) {
  if (!isOpen) return 0;
  const PRInt32 result = PR_SendTo(socket.get(), buf, len, 0, &address, PR_INTERVAL_NO_TIMEOUT);
  return Transferred(result < 0 ? result : len);
}

bool TUDPComm::Open() {
  TUDPComm::Close();
  if (ParsePeer(address)) socket.reset(PR_NewUDPSocket());
  isOpen = socket != nullptr;
  return isOpen;
}

void TUDPComm::Close() {
  socket.reset();
  isOpen = false;
}

std::unique_ptr<TComm> CreateComm(ChannelConfig* config) {
  if (config && config->kind == ChannelConfig::kUdp) return std::make_unique<TUDPComm>(config);
  if (config && config->kind == ChannelConfig::kTcp) {
    return std::make_unique<TTCPClientComm>(config);
  }
  return nullptr;
}

}  // namespace keyvane
