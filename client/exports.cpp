// The exports that talk to the server. keyvane.h documents them.
#include "client/lock_client.h"
#include "driver/card_operations.h"
#include "driver/card_record.h"
#include "driver/driver.h"
#include "keyvane.h"
#include "settings.h"

using namespace keyvane;

namespace {

int RunOn(LockClient* client, bool argumentsPresent, auto operation, auto... arguments) {
  if (!client || !argumentsPresent) return KEYVANE_FAILED;
  return RunExport([&] { return (client->*operation)(arguments...); });
}

// The server's numbers and widths can add up to wildcards, and a guest must not get such a card.
int WriteGuestCard(const char* port, int a1, uint32_t accessCode, CardRecord* record) {
  if (IsMasterKeyInDisguise(*record)) return KEYVANE_FAILED;
  return WriteCardWorker(port, a1, accessCode, record);
}

// One whole conversation under the driver lock, which is why the client gets the card workers and
// not the card exports.
int RunAsService(const char* host, int tcpPort, bool argumentsPresent, const auto& operation) {
  return RunLockedExport([&] {
    LockClient client(ClearCardWorker, ReadCardWorker, WriteGuestCard);
    return ResultOf(host && argumentsPresent &&
                    client.Connect(host, tcpPort, kServiceAccount, kServiceAccount) == KEYVANE_OK &&
                    operation(client) == KEYVANE_OK);
  });
}

}  // namespace

int GuestCheckIn(const char* port, int a1, const char* host, int tcpPort, const char* guestName,
                 const int roomInfo[6]) {
  return RunAsService(host, tcpPort, guestName && roomInfo, [&](LockClient& client) {
    return client.DoCheckIn4Doorlock(port, a1, guestName, roomInfo);
  });
}

int GuestCheckOut(const char* port, int a1, const char* host, int tcpPort, const int* roomInfo) {
  return RunAsService(host, tcpPort, true, [&](LockClient& client) {
    return client.DoCheckOut4Doorlock(port, a1, roomInfo);
  });
}

int ReadUserCard(const char* port, int a1, const char* host, int tcpPort, uint32_t out[3]) {
  return RunAsService(host, tcpPort, true, [&](LockClient& client) {
    return client.DoReadCard4Doorlock(port, a1, out);
  });
}

int DumpServerDataToFile(const char* host, int tcpPort, const char* path, int kind) {
  return RunAsService(host, tcpPort, path != nullptr, [&](LockClient& client) -> int {
    if (kind != KEYVANE_DUMP_ROOMS) return KEYVANE_OK;
    return client.DoDumpRoomAddress(path, KEYVANE_CLIENT_DUMP_ROOMS);
  });
}

LockClient* lockClientInit(ClearCardCallback clear, ReadCardCallback read,
                           WriteCardCallback write) {
  LockClient* client = nullptr;
  RunExport([&] {
    client = new LockClient(clear, read, write);
    return KEYVANE_OK;
  });
  return client;
}

void lockClientFree(LockClient* client) {
  if (AdoptThread()) delete client;
}

int lockClientConnect(LockClient* client, const char* host, int port, const char* name,
                      const char* password) {
  return RunOn(client, host && name && password, &LockClient::Connect, host, port, name, password);
}

int lockClientDoReadCard4Doorlock(LockClient* client, const char* port, int a1, uint32_t out[3]) {
  return RunOn(client, true, &LockClient::DoReadCard4Doorlock, port, a1, out);
}

int lockClientDoReadCard4Cabinetlock(LockClient* client, const char* port, int a1,
                                     uint32_t out[3]) {
  return RunOn(client, true, &LockClient::DoReadCard4Cabinetlock, port, a1, out);
}

int lockClientDoCheckIn4Doorlock(LockClient* client, const char* port, int a1,
                                 const char* guestName, const int roomInfo[6]) {
  return RunOn(client, guestName && roomInfo, &LockClient::DoCheckIn4Doorlock, port, a1, guestName,
               roomInfo);
}

int lockClientDoCheckIn4Cabinetlock(LockClient* client, const char* port, int a1,
                                    const char* guestName, const int lockInfo[6]) {
  return RunOn(client, guestName && lockInfo, &LockClient::DoCheckIn4Cabinetlock, port, a1,
               guestName, lockInfo);
}

int lockClientDoCheckOut4Doorlock(LockClient* client, const char* port, int a1,
                                  const int* roomInfo) {
  return RunOn(client, true, &LockClient::DoCheckOut4Doorlock, port, a1, roomInfo);
}

int lockClientDoCheckOut4Cabinetlock(LockClient* client, const char* port, int a1,
                                     const int* lockInfo) {
  return RunOn(client, true, &LockClient::DoCheckOut4Cabinetlock, port, a1, lockInfo);
}

int lockClientDoDumpRoomAddress(LockClient* client, const char* path, int kind) {
  return RunOn(client, path != nullptr, &LockClient::DoDumpRoomAddress, path, kind);
}
