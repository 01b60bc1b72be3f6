#include "driver/exchange.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "driver/codec.h"
#include "driver/driver.h"
#include "driver/traffic_mirror.h"

namespace keyvane {

using enum ExchangeState;

ExchangeState gExchangeState = kIdle;
std::optional<Interval> gSendTime;
std::optional<Interval> gRecvTime;
std::array<uint8_t, 10240> gRxBuffer;
size_t gRxCount = 0;
std::array<uint8_t, 1024> gTxBuffer;
uint32_t gReplyTimeoutMs = kUsualReplyTimeoutMs;

namespace {

constexpr uint32_t kInterByteGuardMs = 2000;

std::span<const uint8_t> Received() { return std::span(gRxBuffer).first(gRxCount); }

void DropReceived(size_t count) {
  gRxCount -= count;
  std::memmove(gRxBuffer.data(), gRxBuffer.data() + count, gRxCount);
}

void StartAfresh(ExchangeState state) {
  gExchangeState = state;
  gSendTime.reset();
  gRecvTime.reset();
  gRxCount = 0;
}

bool HasEnded() {
  return gExchangeState == kAnswered || gExchangeState == kReplyLate || gExchangeState == kSentOnce;
}

// A failed write does not end the exchange: the missing reply will.
bool SendCurrent(const SerialPort& port, const SPCarderFrame& request) {
  const size_t length = gCodec->Encode(request, gTxBuffer);
  const bool sent = length > 0 && port.IsOpen() && Transmit(port, length);
  if (gExchangeState == kSend) {
    gExchangeState = kAwaitReply;
    gSendTime = NowInterval();
  } else {
    gExchangeState = kSentOnce;
    gSendTime.reset();
  }
  return sent;
}

void AcceptReply(SPCarderFrame& request, SPCarderFrame& reply) {
  DropReceived(gCodec->Decode(reply, Received()));
  if (++request.current < request.chunks.size()) {
    gExchangeState = kSend;
    gSendTime = NowInterval();
  } else {
    gExchangeState = kAnswered;
  }
}

void ScanReceived(SPCarderFrame& request, SPCarderFrame& reply) {
  const auto bytes = Received();
  DropReceived(static_cast<size_t>(std::ranges::find(bytes, kStartByte) - bytes.begin()));
  if (gRxCount == 0) return;

  if (gCodec->Check(Received())) AcceptReply(request, reply);

  // A message that broke off would swallow the next one. Without its start byte it is noise.
  if (gRecvTime && HasPassed(kInterByteGuardMs, *gRecvTime)) {
    if (gRxCount > 0) gRxBuffer[0] = 0;
    gRecvTime.reset();
  }
}

}  // namespace

bool Transmit(const SerialPort& port, size_t count) {
  const size_t written = port.Write(std::span(gTxBuffer).first(count));
  if (gSpy) gSpy->MirrorSent(std::span(gTxBuffer).first(written));
  return written == count;
}

bool Receive(const SerialPort& port) {
  const auto space = std::span(gRxBuffer).subspan(gRxCount);
  const size_t count = port.Read(space);
  if (count == 0) return false;
  if (gSpy) gSpy->MirrorReceived(space.first(count));
  gRxCount += count;
  return true;
}

bool ExchangeStep(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply) {
  bool sent = true;
  if (gExchangeState == kSend || gExchangeState == kSendOnce) {
    sent = SendCurrent(port, request);
  } else if (gExchangeState == kAwaitReply && gSendTime && HasPassed(gReplyTimeoutMs, *gSendTime)) {
    gExchangeState = kReplyLate;
    return true;
  }
  if (Receive(port)) gRecvTime = NowInterval();
  ScanReceived(request, reply);
  return sent;
}

void ResetExchange() {
  if (HasEnded()) StartAfresh(kIdle);
}

bool RunExchange(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply) {
  const ExchangeScope scope(kSend, request);
  while (!HasEnded()) ExchangeStep(port, request, reply);
  return gExchangeState == kAnswered;
}

bool RunExchangeChecked(const SerialPort* port, SPCarderFrame* request, SPCarderFrame* reply) {
  return port && request && reply && RunExchange(*port, *request, *reply);
}

ExchangeScope::ExchangeScope(ExchangeState first, SPCarderFrame& request) : request(request) {
  StartAfresh(first);
}

ExchangeScope::~ExchangeScope() {
  if (!HasEnded()) gExchangeState = kReplyLate;  // an exception cut it short
  ResetExchange();
  request.chunks.clear();
}

}  // namespace keyvane
