#include "sim/lock_server.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace sim {
namespace {

// None of this may count as a reply, a refusal or data.
std::string Chatter(const RPCMessage& request) {
  RPCMessage event = ReplyTo(request, RPCMessage::Spont);
  const auto foreign = [&](auto* record) {
    record->set_id(9999);
    record->set_createsessionid(request.id() + 1000);
  };
  foreign(event.mutable_operationrecorddoorlockresponse()->add_operationrecords());
  foreign(event.mutable_operationrecordcabinetlockresponse()->add_operationrecords());
  const RPCMessage failedEvent = ReplyTo(request, RPCMessage::Spont, proto::Result::Timeout);
  const RPCMessage offTopic = ReplyTo(
      request, request.type() == RPCMessage::GetObjects ? RPCMessage::Actcon : RPCMessage::Actterm);
  RPCMessage otherType = ReplyTo(request, RPCMessage::Actcon, proto::Result::Timeout);
  RPCMessage otherWay = otherType;
  otherType.set_type(RPCMessage::SysCtrl);
  otherWay.set_dir(RPCMessage::C2S);

  std::string forNobody = Framed(otherType) + Framed(otherWay);
  // Any Connect message from the server counts as the reply, even an event.
  if (request.type() == RPCMessage::Connect) return forNobody;
  return Framed(event) + Framed(failedEvent) + Framed(offTopic) + forNobody;
}

}  // namespace

std::string Framed(const RPCMessage& message) {
  const std::string body = message.SerializePartialAsString();
  std::string prefix;
  size_t length = body.size();
  for (; length >= 0x80; length >>= 7) prefix += static_cast<char>(length | 0x80);
  return prefix + static_cast<char>(length) + body;
}

std::optional<std::string> TakeFrame(std::string& bytes) {
  size_t length = 0;
  for (size_t used = 0; used < bytes.size() && used < 5;) {
    const auto byte = static_cast<uint8_t>(bytes[used]);
    length |= size_t{byte & 0x7FU} << (7 * used++);
    if (byte & 0x80) continue;
    if (bytes.size() < used + length) break;
    std::string body = bytes.substr(used, length);
    bytes.erase(0, used + length);
    return body;
  }
  return std::nullopt;
}

LockServer::LockServer(Hotel hotel) : hotel(std::move(hotel)) { Watch(listener.fd); }

void LockServer::Behave(ServerBehaviour next) {
  const std::lock_guard lock(mutex);
  behaviour = std::move(next);
  received.clear();
}

void LockServer::Edit(const std::function<void(Hotel&)>& change) {
  const std::lock_guard lock(mutex);
  change(hotel);
}

Hotel LockServer::State() const {
  const std::lock_guard lock(mutex);
  return hotel;
}

std::vector<RPCMessage> LockServer::Received() const {
  const std::lock_guard lock(mutex);
  return received;
}

size_t LockServer::OpenConnections() const {
  const std::lock_guard lock(mutex);
  return connections.size();
}

void LockServer::Watch(int fd) {
  epoll_event interest{EPOLLIN, {.fd = fd}};
  Checked(epoll_ctl(events, EPOLL_CTL_ADD, fd, &interest), "epoll_ctl");
}

bool LockServer::OnEvent() {
  epoll_event event{};
  if (epoll_wait(events, &event, 1, 0) < 1) return true;
  const int fd = event.data.fd;
  const std::lock_guard lock(mutex);
  if (fd == listener.fd) {
    Descriptor socket = listener.Accept();
    Watch(socket);
    const int key = socket;
    connections[key].socket = std::move(socket);
  } else if (!Serve(connections.at(fd))) {
    epoll_ctl(events, EPOLL_CTL_DEL, fd, nullptr);
    connections.erase(fd);
  }
  return true;
}

bool LockServer::Serve(Connection& connection) {
  std::array<char, 4096> buffer;
  const ssize_t count = recv(connection.socket, buffer.data(), buffer.size(), 0);
  if (count <= 0) return false;
  connection.input.append(buffer.data(), static_cast<size_t>(count));
  while (const auto body = TakeFrame(connection.input)) {
    RPCMessage request;
    if (!request.ParseFromString(*body) || !Handle(connection.socket, request)) return false;
  }
  return true;
}

bool LockServer::Handle(int socket, const RPCMessage& request) {
  const size_t number = received.size();
  received.push_back(request);
  if (number == behaviour.hangUpAt) return false;
  if (number == behaviour.stallAt) return true;

  Replies replies = number == behaviour.refuseAt
                        ? Replies{ReplyTo(request, RPCMessage::Actcon, proto::Result::UnknownError)}
                        : hotel.Answer(request);
  if (behaviour.editReplies.contains(number)) behaviour.editReplies.at(number)(replies);
  std::string bytes;
  for (const RPCMessage& reply : replies) {
    if (behaviour.chatter) bytes += Chatter(request);
    bytes += Framed(reply);
  }
  if (behaviour.editBytes.contains(number)) behaviour.editBytes.at(number)(bytes);

  const size_t slow = std::min(behaviour.trickle, bytes.size());
  for (const char& byte : std::string_view(bytes).substr(0, slow)) {
    if (!SendAll(socket, {&byte, 1})) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return SendAll(socket, std::string_view(bytes).substr(slow));
}

}  // namespace sim
