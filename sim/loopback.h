// Sockets that never leave this machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <string_view>

#include "sim/descriptor.h"

namespace sim {

inline constexpr char kLoopback[] = "127.0.0.1";

inline sockaddr_in LoopbackAddress(int port) {
  return {AF_INET, htons(static_cast<uint16_t>(port)), {htonl(INADDR_LOOPBACK)}, {}};
}

// A socket bound to a free port. Until it listens, that port refuses connections.
struct BoundSocket {
  explicit BoundSocket(int type = SOCK_STREAM)
      : fd(socket(AF_INET, type | SOCK_CLOEXEC, 0), "socket") {
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    Checked(bind(fd, reinterpret_cast<sockaddr*>(&address), size), "bind");
    Checked(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), "getsockname");
    port = ntohs(address.sin_port);
  }

  Descriptor fd;
  uint16_t port = 0;
};

inline Descriptor WithoutDelay(Descriptor connection) {
  const int on = 1;
  Checked(setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on), "setsockopt");
  return connection;
}

struct Listener : BoundSocket {
  Listener() { Checked(listen(fd, SOMAXCONN), "listen"); }

  [[nodiscard]] Descriptor Accept() const {
    return WithoutDelay({accept4(fd, nullptr, nullptr, SOCK_CLOEXEC), "accept"});
  }
};

inline Descriptor ConnectToLoopback(int port) {
  Descriptor connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
  const sockaddr_in address = LoopbackAddress(port);
  Checked(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address),
          "connect");
  return WithoutDelay(std::move(connection));
}

// Both are false once the peer has gone.
inline bool SendAll(int connection, std::string_view bytes) {
  return send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes);
}

inline bool ReceiveAll(int connection, void* bytes, size_t count) {
  return count == 0 || recv(connection, bytes, count, MSG_WAITALL) == static_cast<ssize_t>(count);
}

}  // namespace sim
