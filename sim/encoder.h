// A simulated card encoder on a pseudo-terminal. It shares no code with the library, so that the
// two cannot agree on a mistake.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/pseudo_terminal.h"
#include "sim/worker.h"

namespace sim {

using Bytes = std::vector<uint8_t>;

// The simplest card on which every routine of the library makes sense; real ones may differ.
// A guarded card takes a write only with its access code. An unguarded one takes any write, and
// keeps the code of a block read in that block. Writing block 0 lifts the guard.
struct Card {
  using Block = std::array<uint8_t, 4>;

  // A blank card, guarded by the code.
  explicit Card(uint32_t accessCode);

  // Blocks 1 to 3.
  [[nodiscard]] Bytes Contents() const;
  void SetContents(const Bytes& bytes);

  std::array<Block, 8> blocks{};  // the last holds the access code
  bool guarded = true;
  uint8_t blocksInUse = 3;
};

// How the encoder behaves, or misbehaves. Messages are numbered from 0, since the last Behave.
struct Behaviour {
  bool paced = false;                     // bytes take their time at 9600 baud, both ways
  size_t silentFrom = SIZE_MAX;           // the first message that goes unanswered
  size_t unplugAt = SIZE_MAX;             // the message on which the device vanishes
  size_t ignoreWriteAt = SIZE_MAX;        // a block write that is answered but not done
  size_t splitAt = 0;                     // each reply pauses after this many bytes
  Bytes noise = {};                       // comes before each reply
  std::map<size_t, Bytes> replaced = {};  // replies to send in place of the true ones
};

class Encoder {
 public:
  static constexpr int kFirmwareVersion = 0x0203;

  explicit Encoder(const Card& card) : card(card) {}

  [[nodiscard]] const PseudoTerminal& Cable() const { return cable; }

  // Also forgets the traffic so far.
  void Behave(Behaviour next);

  void Insert(const Card& next);
  [[nodiscard]] Card CurrentCard() const;

  // Entries of 8 bytes; the rest of the log is zeros.
  void SetDoorLog(Bytes entries);

  [[nodiscard]] std::vector<Bytes> Received() const;
  [[nodiscard]] std::vector<Bytes> Sent() const;

 private:
  bool OnInput();
  std::optional<Bytes> TakeMessage();
  Bytes Answer(const Bytes& message, bool ignoreWrite);
  Bytes AnswerLogRequest(const Bytes& message);
  bool Handle(const Bytes& message);

  mutable std::mutex mutex;
  Card card;
  Bytes doorLog;
  Behaviour behaviour;
  std::vector<Bytes> received;
  std::vector<Bytes> sent;

  Bytes input;
  PseudoTerminal cable;
  Worker worker{cable.device, [this] { return OnInput(); }};
};

}  // namespace sim
