// keyvane.h, implemented by calling the DLL in relay.exe.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "keyvane.h"
#include "sim/loopback.h"
#include "tests/relay/wire.h"
#include "tests/support/host.h"

struct LockClient {
  ClearCardCallback clear;
  ReadCardCallback read;
  WriteCardCallback write;
  int handle;  // in relay.exe
};

namespace relay {
namespace {

// The client whose operation this thread is in.
thread_local const LockClient* gCaller = nullptr;

int Enter(const LockClient* client) {
  gCaller = client;
  return client ? client->handle : 0;
}

struct Pipe {
  Pipe() {
    std::array<int, 2> ends{};
    sim::Checked(pipe2(ends.data(), O_CLOEXEC), "pipe");
    out = {ends[0], "pipe"};
    in = {ends[1], "pipe"};
  }

  sim::Descriptor out;
  sim::Descriptor in;
};

struct Relay {
  Relay() {
    char* wine = std::getenv("KEYVANE_WINE");
    if (!wine) throw std::runtime_error("Wine is not running; the scripts start it");
    std::string program = KEYVANE_WINDOWS_BUILD "/tests/relay/relay.exe";
    std::string dll = HostPath(KEYVANE_WINDOWS_BUILD "/keyvane.dll");
    const std::array<char*, 4> command{wine, program.data(), dll.data(), nullptr};

    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.out, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.in, STDOUT_FILENO);
    const int error = posix_spawn(&pid, wine, &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    output.in = {};

    std::array<char, 16> line{};
    if (error || read(output.out, line.data(), line.size() - 1) <= 0) {
      throw std::runtime_error("relay.exe did not start");
    }
    port = std::stoi(line.data());
  }

  ~Relay() {
    input.in = {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || status != 0) {
      std::fprintf(stderr, "relay.exe ended with status %#x\n", status);
      std::abort();
    }
  }

  Pipe input;
  pid_t pid = 0;
  int port = 0;
};

const Relay& TheRelay() {
  static const Relay relay;
  return relay;
}

int Connection() {
  thread_local const sim::Descriptor connection = sim::ConnectToLoopback(TheRelay().port);
  return connection;
}

}  // namespace

void SendBytes(const std::string& bytes) {
  if (!sim::SendAll(Connection(), bytes)) throw std::runtime_error("relay.exe has died");
}

void ReceiveBytes(void* bytes, size_t count) {
  if (!sim::ReceiveAll(Connection(), bytes, count)) throw std::runtime_error("relay.exe has died");
}

uint32_t Execute(Call& call) {
  auto& arguments = call.arguments;
  const char* port = arguments[0].buffer.empty() ? nullptr : arguments[0].buffer.c_str();
  const auto a1 = static_cast<int>(arguments[1].word);
  const uint32_t code = arguments[2].word;
  if (call.function == "clear") return static_cast<uint32_t>(gCaller->clear(port, a1, code));
  auto* card = reinterpret_cast<CardRecord*>(arguments[3].buffer.data());
  const auto callback = call.function == "read" ? gCaller->read : gCaller->write;
  return static_cast<uint32_t>(callback(port, a1, code, card));
}

}  // namespace relay

pid_t HostProcess() { return relay::TheRelay().pid; }

long HostHeapBytes() { return relay::Forward(__func__); }

long HostHandles() { return relay::Forward(__func__); }

std::string HostPath(const std::string& path) {
  std::string name = "Z:" + path;
  std::ranges::replace(name, '/', '\\');
  return name;
}

using relay::Array;
using relay::Enter;
using relay::Forward;

int ReadCard(const char* port, int a1, uint32_t a2, CardRecord* out) {
  return Forward(__func__, port, a1, a2, Array{out});
}
int CheckCardWritable(const char* port, int a1, uint32_t a2) {
  return Forward(__func__, port, a1, a2);
}
int ClearCard(const char* port, int a1, uint32_t accessCode) {
  return Forward(__func__, port, a1, accessCode);
}
int ClearCardWithUI(const char* port, int a1, uint32_t accessCode) {
  return Forward(__func__, port, a1, accessCode);
}
int WriteCard(const char* port, int a1, uint32_t accessCode, CardRecord* record) {
  return Forward(__func__, port, a1, accessCode, Array{record});
}
int WriteCardWithUI(const char* port, int a1, uint32_t accessCode, CardRecord* record) {
  return Forward(__func__, port, a1, accessCode, Array{record});
}
int CCCBBB(const char* port, uint32_t accessCode, int mode) {
  return Forward(__func__, port, accessCode, mode);
}
int DDDCCC(const char* port, uint32_t accessCode) { return Forward(__func__, port, accessCode); }
int TTTQQQ(const char* port, int a1, uint32_t accessCode) {
  return Forward(__func__, port, a1, accessCode);
}
int FindPort(const char names[][KEYVANE_PORT_NAME_SIZE], int count) {
  return Forward(__func__, Array{names, static_cast<size_t>(std::max(count, 0))}, count);
}
int FireBeep(const char* port, int a1, int milliseconds) {
  return Forward(__func__, port, a1, milliseconds);
}
int ReadDoorOpenRecord(const char* port, int a1, DoorOpenRecord* out, unsigned max) {
  // Tests pass room for a full log, so that a write beyond `max` shows.
  return Forward(__func__, port, a1, Array{out, KEYVANE_DOOR_LOG_ENTRIES}, max);
}
int ClearDoorOpenRecord(const char* port) { return Forward(__func__, port); }
int GetFirmwareVersion(const char* port) { return Forward(__func__, port); }
int SetupSystemTime(uint16_t year, uint16_t month, uint16_t dayOfWeek, uint16_t day, uint16_t hour,
                    uint16_t minute, uint16_t second, uint16_t milliseconds) {
  return Forward(__func__, year, month, dayOfWeek, day, hour, minute, second, milliseconds);
}
int BuildDriver() { return Forward(__func__); }
int DestroyDriver() { return Forward(__func__); }
int GetMifareCardPhyID() { return Forward(__func__); }
int ReadCardEx() { return Forward(__func__); }
int WriteCardEx() { return Forward(__func__); }

int GuestCheckIn(const char* port, int a1, const char* host, int tcpPort, const char* guestName,
                 const int roomInfo[6]) {
  return Forward(__func__, port, a1, host, tcpPort, guestName, Array{roomInfo, 6});
}
int GuestCheckOut(const char* port, int a1, const char* host, int tcpPort, const int* roomInfo) {
  return Forward(__func__, port, a1, host, tcpPort, Array{roomInfo, 4});
}
int ReadUserCard(const char* port, int a1, const char* host, int tcpPort, uint32_t out[3]) {
  return Forward(__func__, port, a1, host, tcpPort, Array{out, 3});
}
int DumpServerDataToFile(const char* host, int tcpPort, const char* path, int kind) {
  return Forward(__func__, host, tcpPort, path, kind);
}

LockClient* lockClientInit(ClearCardCallback clear, ReadCardCallback read,
                           WriteCardCallback write) {
  using enum relay::Argument::Kind;
  const int handle = Forward(__func__, clear ? kClearCallback : kWord, read ? kReadCallback : kWord,
                             write ? kWriteCallback : kWord);
  return handle ? new LockClient{clear, read, write, handle} : nullptr;
}
void lockClientFree(LockClient* client) {
  Forward(__func__, Enter(client));
  delete client;
}
int lockClientConnect(LockClient* client, const char* host, int port, const char* name,
                      const char* password) {
  return Forward(__func__, Enter(client), host, port, name, password);
}
int lockClientDoReadCard4Doorlock(LockClient* client, const char* port, int a1, uint32_t out[3]) {
  return Forward(__func__, Enter(client), port, a1, Array{out, 3});
}
int lockClientDoCheckIn4Doorlock(LockClient* client, const char* port, int a1,
                                 const char* guestName, const int roomInfo[6]) {
  return Forward(__func__, Enter(client), port, a1, guestName, Array{roomInfo, 6});
}
int lockClientDoCheckOut4Doorlock(LockClient* client, const char* port, int a1,
                                  const int* roomInfo) {
  return Forward(__func__, Enter(client), port, a1, Array{roomInfo, 4});
}
int lockClientDoReadCard4Cabinetlock(LockClient* client, const char* port, int a1,
                                     uint32_t out[3]) {
  return Forward(__func__, Enter(client), port, a1, Array{out, 3});
}
int lockClientDoCheckIn4Cabinetlock(LockClient* client, const char* port, int a1,
                                    const char* guestName, const int lockInfo[6]) {
  return Forward(__func__, Enter(client), port, a1, guestName, Array{lockInfo, 6});
}
int lockClientDoCheckOut4Cabinetlock(LockClient* client, const char* port, int a1,
                                     const int* lockInfo) {
  return Forward(__func__, Enter(client), port, a1, Array{lockInfo, 4});
}
int lockClientDoDumpRoomAddress(LockClient* client, const char* path, int kind) {
  return Forward(__func__, Enter(client), path, kind);
}
