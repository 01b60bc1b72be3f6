// Whatever a server may send, through every operation. To get deep into a conversation, the input
// distorts the simulated hotel's true answers as well as making up bytes of its own.
// It calls LockClient itself, because the exports would hide any exception behind -1.
#include <google/protobuf/stubs/logging.h>
#include <prio.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>

#include "client/lock_client.h"
#include "fuzz/harness.h"
#include "keyvane.h"
#include "sim/lock_server.h"

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

struct Run {
  sim::Hotel hotel{"desk", 1};
  std::string toServer;
  std::string toClient;
  CardRecord card{};
  int openSockets = 0;
};

Run* gRun = nullptr;

// Merges made-up fields into the message, or into one of those nested in it.
void Distort(Message& message) {  // NOLINT(misc-no-recursion): as deep as the schema
  const auto& reflection = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection.ListFields(message, &fields);
  if (fields.empty() || !gInput->ConsumeBool()) {
    const std::string bytes = gInput->ConsumeRandomLengthString(64);
    google::protobuf::io::CodedInputStream stream(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<int>(bytes.size()));
    message.MergePartialFromCodedStream(&stream);
    return;
  }
  const auto* field = fields[gInput->ConsumeIntegralInRange<size_t>(0, fields.size() - 1)];
  if (field->type() != FieldDescriptor::TYPE_MESSAGE || !gInput->ConsumeBool()) {
    reflection.ClearField(&message, field);
  } else if (field->is_repeated()) {
    Distort(*reflection.MutableRepeatedMessage(&message, field, 0));
  } else {
    Distort(*reflection.MutableMessage(&message, field));
  }
}

void Answer(const sim::RPCMessage& request) {
  sim::Replies replies;
  try {
    replies = gRun->hotel.Answer(request);
  } catch (const std::out_of_range&) {
    // The client has sent back an id that we distorted.
  }
  enum class Twist { kNone, kDistort, kRepeat, kMakeUpBytes, kDrop, kMaxValue = kDrop };
  for (sim::RPCMessage& reply : replies) {
    auto twist = Twist::kNone;
    while ((twist = gInput->ConsumeEnum<Twist>()) != Twist::kNone && twist != Twist::kDrop) {
      if (twist == Twist::kDistort) Distort(reply);
      if (twist == Twist::kRepeat) gRun->toClient += sim::Framed(reply);
      if (twist == Twist::kMakeUpBytes) gRun->toClient += gInput->ConsumeRandomLengthString();
    }
    if (twist != Twist::kDrop) gRun->toClient += sim::Framed(reply);
  }
}

// Errors are routine here: protobuf logs one for each reply that lacks a required field.
void OnProtobufLog(google::protobuf::LogLevel level, const char* /*file*/, int /*line*/,
                   const std::string& text) {
  if (level != google::protobuf::LOGLEVEL_FATAL) return;
  Require(false, ("protobuf meets nothing fatal: " + text).c_str());
}

int Clear(const char* /*port*/, int /*a1*/, uint32_t /*code*/) { return 0; }

int Read(const char* /*port*/, int /*a1*/, uint32_t /*code*/, CardRecord* out) {
  *out = gRun->card;
  return 0;
}

int Write(const char* /*port*/, int /*a1*/, uint32_t /*code*/, CardRecord* record) {
  gRun->card = *record;
  return 0;
}

int RunOperation(LockClient& client, FuzzedDataProvider& input) {
  const std::array<int, 6> room{1,
                                2,
                                3,
                                input.ConsumeBool(),
                                input.ConsumeIntegralInRange(0, 4),
                                input.ConsumeIntegral<int16_t>()};
  const int* roomOrCard = input.ConsumeBool() ? room.data() : nullptr;
  std::array<uint32_t, 3> out{};
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return client.DoCheckIn4Doorlock("", 0, "Ada", room.data());
    case 1:
      return client.DoCheckIn4Cabinetlock("", 0, "Ada", room.data());
    case 2:
      return client.DoCheckOut4Doorlock("", 0, roomOrCard);
    case 3:
      return client.DoCheckOut4Cabinetlock("", 0, roomOrCard);
    case 4:
      return client.DoReadCard4Doorlock("", 0, out.data());
    case 5:
      return client.DoReadCard4Cabinetlock("", 0, out.data());
    case 6:
      return client.DoDumpRoomAddress("/dev/null", KEYVANE_CLIENT_DUMP_ROOMS);
    default:
      return client.Connect(sim::kLoopback, 1, "desk", "desk");
  }
}

}  // namespace

// The library's one socket.
extern "C" {

PRFileDesc* __wrap_PR_NewTCPSocket() {
  static PRFileDesc socket;
  ++gRun->openSockets;
  gRun->toClient.clear();
  return &socket;
}

PRStatus __wrap_PR_Close(PRFileDesc* /*socket*/) {
  --gRun->openSockets;
  return PR_SUCCESS;
}

PRStatus __wrap_PR_SetSocketOption(PRFileDesc* /*socket*/, ...) { return PR_SUCCESS; }
PRStatus __wrap_PR_Connect(PRFileDesc* /*socket*/, ...) { return PR_SUCCESS; }
PRStatus __wrap_PR_Shutdown(PRFileDesc* /*socket*/, ...) { return PR_SUCCESS; }

PRInt32 __wrap_PR_Send(PRFileDesc* /*socket*/, const char* bytes, PRInt32 count, ...) {
  gRun->toServer.append(bytes, static_cast<size_t>(count));
  if (const auto body = sim::TakeFrame(gRun->toServer)) {
    sim::RPCMessage request;
    Require(request.ParseFromString(*body), "every request has its required fields");
    Answer(request);
  }
  return count;
}

// With nothing to deliver it returns at once, as after a hang-up: a client that spun would hang.
PRInt32 __wrap_PR_Recv(PRFileDesc* /*socket*/, char* buffer, PRInt32 capacity, ...) {
  if (gRun->toClient.empty()) return 0;
  const size_t limit = gInput->ConsumeBool() ? gInput->ConsumeIntegralInRange(1U, 64U)
                                             : static_cast<size_t>(capacity);
  const size_t count = gRun->toClient.copy(buffer, limit);
  gRun->toClient.erase(0, count);
  AdvanceClock(1);
  return static_cast<PRInt32>(count);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  google::protobuf::SetLogHandler(OnProtobufLog);
  FuzzedDataProvider input(data, size);
  BeginRun(input);
  Run run;
  gRun = &run;
  run.hotel.doors.AddLock(1, 2, 3, "203");
  run.hotel.cabinets.AddLock(1, 2, 3, "3");

  try {
    LockClient client(Clear, Read, Write);
    client.Connect(sim::kLoopback, 1, "desk", "desk");
    for (int count = 0; count < 4 && input.remaining_bytes() > 0; ++count) {
      const int result = RunOperation(client, input);
      Require(result == 0 || result == -1 || (result <= -104 && result >= -110), "a known result");
    }
  } catch (const std::bad_alloc&) {
    // The one exception that the library expects. Any other ends the process, as a finding.
  }
  Require(run.openSockets == 0, "the socket is closed");
  return 0;
}
