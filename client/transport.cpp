// Envelopes on the connection, each behind its length as a varint, and the wait for replies.
#include <google/protobuf/io/coded_stream.h>
#include <prinrval.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "client/lock_client.h"
#include "driver/platform/platform.h"
#include "driver/timing.h"

using namespace keyvane;

namespace {

namespace io = google::protobuf::io;

// The limit of a wait, and also of each receive within it.
constexpr uint32_t kWaitMs = 3000;
constexpr size_t kMaxPrefixSize = 5;
constexpr int kPrefixGoesOn = 0x80;  // set in every byte of a varint but its last
constexpr int kPieceSize = 1024;

struct Frame {
  size_t prefixSize;
  size_t bodySize;

  [[nodiscard]] size_t Size() const { return prefixSize + bodySize; }
};

// The frame that `bytes` starts with, if all of it is there.
std::optional<Frame> WholeFrame(std::string_view bytes) {
  io::CodedInputStream prefix(reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<int>(std::min(bytes.size(), kMaxPrefixSize)));
  uint32_t bodySize = 0;
  if (!prefix.ReadVarint32(&bodySize)) return std::nullopt;
  const auto prefixSize = static_cast<size_t>(prefix.CurrentPosition());
  if (bytes.size() - prefixSize < bodySize) return std::nullopt;
  return Frame{prefixSize, bodySize};
}

// True if `bytes` can never become a frame, because the prefix does not end.
bool IsGarbage(std::string_view bytes) {
  return bytes.size() >= kMaxPrefixSize &&
         std::ranges::all_of(bytes.substr(0, kMaxPrefixSize),
                             [](char byte) { return byte & kPrefixGoesOn; });
}

bool IsRefusal(const RPCMessage& reply) {
  const bool successful = reply.has_result() && reply.result().error() == proto::Result::Success;
  return !successful && reply.cot() != RPCMessage::Spont;
}

}  // namespace

int LockClient::SendMessage(const RPCMessage* message) {
  if (!channel || !message) return KEYVANE_FAILED;
  message->SerializeToString(&sendBuffer);
  const auto bodySize = static_cast<int>(sendBuffer.size());

  std::array<uint8_t, kMaxPrefixSize> prefix{};
  const auto prefixSize = static_cast<int>(
      io::CodedOutputStream::WriteVarint32ToArray(static_cast<uint32_t>(bodySize), prefix.data()) -
      prefix.data());

  const bool sent = channel->Send(prefix.data(), prefixSize) == prefixSize &&
                    channel->Send(sendBuffer.data(), bodySize) == bodySize;
  return sent ? KEYVANE_OK : KEYVANE_SEND_FAILED;
}

int LockClient::AwaitReply(RPCMessage& message, RPCMessage::ASDUType type, const ReplyRule& rule) {
  const Interval start = NowInterval();
  DropLeftovers();
  while (!HasPassed(kWaitMs, start)) {
    if (ReceiveMessage(&message) != KEYVANE_OK) continue;
    if (message.dir() != RPCMessage::S2C || message.type() != type) continue;
    if (IsRefusal(message)) return KEYVANE_REFUSED;
    if (const auto result = rule(message)) return *result;
  }
  front = Front::kUnknown;
  return KEYVANE_NO_REPLY;
}

int LockClient::ReceiveMessage(RPCMessage* message) {
  const Interval start = NowInterval();
  message->Clear();
  while (!TakeBufferedMessage(message)) {
    if (HasPassed(kWaitMs, start)) return KEYVANE_NO_REPLY;
    ReceiveBytes();
  }
  return KEYVANE_OK;
}

bool LockClient::TakeBufferedMessage(RPCMessage* message) {
  while (front != Front::kUnknown) {
    const auto frame = WholeFrame(recvBuffer);
    if (!frame) return false;
    const bool stale = front == Front::kStaleFrame;
    if (!stale && !message->ParseFromArray(&recvBuffer[frame->prefixSize],
                                           static_cast<int>(frame->bodySize))) {
      // It may have been the reply, so nothing behind it can stand in for it: the wait runs out.
      front = Front::kUnknown;
      return false;
    }
    recvBuffer.erase(0, frame->Size());
    front = Front::kFrame;
    if (!stale) return true;
  }
  return false;
}

void LockClient::ReceiveBytes() {
  constexpr uint16_t kTurnMs = TTCPClientComm::kRecvWaitMs;
  const Interval start = NowInterval();
  std::array<char, kPieceSize> piece;
  const int count = channel->Recv(piece.data(), kPieceSize, kTurnMs);
  recvBuffer.append(piece.data(), static_cast<size_t>(count));
  if (count > 0) return;

  // Once the connection is closed or broken, the channel no longer waits. We do it instead.
  const uint32_t spent = PR_IntervalToMilliseconds(ElapsedInterval(NowInterval(), start));
  if (spent < kTurnMs) platform::Pause(kTurnMs - spent);
}

// What came before the request is no reply to it. But half a frame must not simply be thrown away,
// or its other half would be read as the start of the next.
void LockClient::DropLeftovers() {
  if (front == Front::kUnknown) recvBuffer.clear();
  while (const auto frame = WholeFrame(recvBuffer)) recvBuffer.erase(0, frame->Size());
  if (IsGarbage(recvBuffer)) recvBuffer.clear();
  front = recvBuffer.empty() ? Front::kFrame : Front::kStaleFrame;
}
