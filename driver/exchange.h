// The exchange engine: sends a request one message at a time and awaits a reply to each. Its state
// is process-wide, so everything here runs under gDriverLock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "driver/frame.h"
#include "driver/serial_port.h"
#include "driver/timing.h"

namespace keyvane {

enum class ExchangeState : int32_t {
  kIdle = 0,
  kSend = 1,
  kAwaitReply = 2,
  kAnswered = 3,
  kReplyLate = 4,
  kSentOnce = 5,
  kSendOnce = 6,  // a message that gets no reply
};

inline constexpr uint32_t kUsualReplyTimeoutMs = 3000;

// Between calls the engine is idle, the times are not set, and gRxCount is 0.
extern ExchangeState gExchangeState;
extern std::optional<Interval> gSendTime;
extern std::optional<Interval> gRecvTime;
extern std::array<uint8_t, 10240> gRxBuffer;
extern size_t gRxCount;
extern std::array<uint8_t, 1024> gTxBuffer;
extern uint32_t gReplyTimeoutMs;  // for each message, from its send

// Writes the first `count` bytes of gTxBuffer. True if all of them went out.
bool Transmit(const SerialPort& port, size_t count);

// Adds one read's worth to gRxBuffer. True if anything came.
bool Receive(const SerialPort& port);

// Sends if a message is due, reads once, and takes a reply if one is complete. False if the
// message that was due did not go out whole.
bool ExchangeStep(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply);

// Makes the engine idle if its exchange has ended, and otherwise does nothing.
void ResetExchange();

// True if every message was answered in time; `reply` then holds the last answer. Either way the
// request is left empty.
bool RunExchange(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply);
bool RunExchangeChecked(const SerialPort* port, SPCarderFrame* request, SPCarderFrame* reply);

// Starts an exchange, and however that ends leaves the engine idle and the request empty.
class ExchangeScope {
 public:
  ExchangeScope(ExchangeState first, SPCarderFrame& request);
  ExchangeScope(const ExchangeScope&) = delete;
  ExchangeScope& operator=(const ExchangeScope&) = delete;
  ~ExchangeScope();

 private:
  SPCarderFrame& request;
};

class ScopedReplyTimeout {
 public:
  explicit ScopedReplyTimeout(uint32_t milliseconds)
      : saved(std::exchange(gReplyTimeoutMs, milliseconds)) {}
  ScopedReplyTimeout(const ScopedReplyTimeout&) = delete;
  ScopedReplyTimeout& operator=(const ScopedReplyTimeout&) = delete;
  ~ScopedReplyTimeout() { gReplyTimeoutMs = saved; }

 private:
  uint32_t saved;
};

// What one call to the encoder owns.
struct EncoderLink {
  explicit EncoderLink(const char* portName) : port(portName) {}

  [[nodiscard]] bool Run() { return RunExchange(port, request, reply); }

  [[nodiscard]] bool Run(std::initializer_list<FrameChunk> messages) {
    request.Append(messages);
    return Run();
  }

  SerialPort port;
  SPCarderFrame request;
  SPCarderFrame reply;
};

}  // namespace keyvane
