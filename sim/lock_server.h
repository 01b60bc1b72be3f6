// A simulated lock-management server on loopback TCP.
#pragma once

#include <sys/epoll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/hotel.h"
#include "sim/loopback.h"
#include "sim/worker.h"

namespace sim {

// A message behind its length, even one that lacks a required field.
std::string Framed(const RPCMessage& message);

// Removes the first frame from `bytes` and returns its body, once all of it is there.
std::optional<std::string> TakeFrame(std::string& bytes);

// How the server misbehaves. Requests are numbered from 0, since the last Behave.
struct ServerBehaviour {
  size_t refuseAt = SIZE_MAX;
  size_t stallAt = SIZE_MAX;
  size_t hangUpAt = SIZE_MAX;
  size_t trickle = 0;    // this many bytes of each answer leave one by one, a moment apart
  bool chatter = false;  // another desk's event, and messages for nobody, precede each reply
  std::map<size_t, std::function<void(Replies&)>> editReplies = {};
  std::map<size_t, std::function<void(std::string&)>> editBytes = {};
};

class LockServer {
 public:
  explicit LockServer(Hotel hotel);

  [[nodiscard]] int Port() const { return listener.port; }

  // Also forgets the requests so far.
  void Behave(ServerBehaviour next);

  void Edit(const std::function<void(Hotel&)>& change);
  [[nodiscard]] Hotel State() const;
  [[nodiscard]] std::vector<RPCMessage> Received() const;
  [[nodiscard]] size_t OpenConnections() const;

 private:
  struct Connection {
    Descriptor socket;
    std::string input = {};
  };

  void Watch(int fd);
  bool OnEvent();
  bool Serve(Connection& connection);
  bool Handle(int socket, const RPCMessage& request);

  mutable std::mutex mutex;
  Hotel hotel;
  ServerBehaviour behaviour;
  std::vector<RPCMessage> received;
  std::map<int, Connection> connections;

  Listener listener;
  Descriptor events{epoll_create1(EPOLL_CLOEXEC), "epoll_create"};
  Worker worker{events, [this] { return OnEvent(); }};
};

}  // namespace sim
