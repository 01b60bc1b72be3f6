#include "sim/encoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

namespace sim {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kFramed = 0x80;
constexpr uint8_t kUnframed = 0x5C;
constexpr size_t kCodeBlock = 7;
constexpr size_t kLogEntries = 420;

enum Command : uint8_t {
  kOpening = 0x02,
  kBeep = 0x0E,
  kConfigure = 0x14,
  kCardData = 0x15,
  kBlockRead = 0x16,
  kBlockWrite = 0x17,
};

// The length of the message that starts with these two bytes, or 0 if none does.
size_t MessageLength(uint8_t first, uint8_t second) {
  static const std::map<uint8_t, size_t> kLengths{{kOpening, 4},   {kBeep, 4},
                                                  {kConfigure, 5}, {kCardData, 3},
                                                  {kBlockRead, 8}, {kBlockWrite, 12}};
  if (first == kUnframed) return 4;
  return first == kFramed && kLengths.contains(second) ? kLengths.at(second) : 0;
}

// A sound message adds up to 0xFF.
uint8_t Sum(const Bytes& bytes) {
  uint8_t sum = 0;
  for (const uint8_t byte : bytes) sum += byte;
  return sum;
}

Card::Block BlockAt(const Bytes& bytes, size_t at) {
  return {bytes.at(at), bytes.at(at + 1), bytes.at(at + 2), bytes.at(at + 3)};
}

void Write(int device, std::span<const uint8_t> bytes) {
  Checked(write(device, bytes.data(), bytes.size()), "write");
}

// A pseudo-terminal delivers at once, so the request's time on the line is spent here too.
void WritePaced(int device, size_t requestLength, std::span<const uint8_t> reply) {
  constexpr auto kByteTime = 10'000'000'000ns / 9600;
  auto due = std::chrono::steady_clock::now() + static_cast<long>(requestLength) * kByteTime;
  for (const uint8_t& byte : reply) {
    std::this_thread::sleep_until(due += kByteTime);
    Write(device, {&byte, 1});
  }
}

}  // namespace

Card::Card(uint32_t accessCode) {
  std::memcpy(blocks[kCodeBlock].data(), &accessCode, sizeof accessCode);
}

Bytes Card::Contents() const {
  Bytes bytes;
  for (size_t n = 1; n <= 3; ++n) std::ranges::copy(blocks[n], std::back_inserter(bytes));
  return bytes;
}

void Card::SetContents(const Bytes& bytes) {
  for (size_t n = 1; n <= 3; ++n) blocks[n] = BlockAt(bytes, 4 * (n - 1));
}

void Encoder::Behave(Behaviour next) {
  const std::lock_guard lock(mutex);
  behaviour = std::move(next);
  received.clear();
  sent.clear();
}

void Encoder::Insert(const Card& next) {
  const std::lock_guard lock(mutex);
  card = next;
}

Card Encoder::CurrentCard() const {
  const std::lock_guard lock(mutex);
  return card;
}

void Encoder::SetDoorLog(Bytes entries) {
  const std::lock_guard lock(mutex);
  doorLog = std::move(entries);
}

std::vector<Bytes> Encoder::Received() const {
  const std::lock_guard lock(mutex);
  return received;
}

std::vector<Bytes> Encoder::Sent() const {
  const std::lock_guard lock(mutex);
  return sent;
}

bool Encoder::OnInput() {
  std::array<uint8_t, 256> buffer{};
  const ssize_t count = Checked(read(cable.device, buffer.data(), buffer.size()), "read");
  input.insert(input.end(), buffer.begin(), buffer.begin() + count);
  while (const auto message = TakeMessage()) {
    if (!Handle(*message)) return false;
  }
  return true;
}

std::optional<Bytes> Encoder::TakeMessage() {
  if (input.size() < 2) return std::nullopt;
  // A byte that starts no message counts as a message of its own, where a test will notice it.
  const size_t length = std::max<size_t>(MessageLength(input[0], input[1]), 1);
  if (input.size() < length) return std::nullopt;
  const auto end = input.begin() + static_cast<long>(length);
  Bytes message(input.begin(), end);
  input.erase(input.begin(), end);
  return message;
}

bool Encoder::Handle(const Bytes& message) {
  std::unique_lock lock(mutex);
  const size_t number = received.size();
  received.push_back(message);
  if (number == behaviour.unplugAt) {
    cable.device = {};
    return false;
  }
  if (number >= behaviour.silentFrom) return true;

  Bytes reply = Answer(message, number == behaviour.ignoreWriteAt);
  if (behaviour.replaced.contains(number)) reply = behaviour.replaced.at(number);
  if (reply.empty()) return true;
  reply.insert(reply.begin(), behaviour.noise.begin(), behaviour.noise.end());
  sent.push_back(reply);
  const bool paced = behaviour.paced;
  const size_t splitAt = std::min(behaviour.splitAt, reply.size());
  lock.unlock();

  if (splitAt > 0) {
    Write(cable.device, std::span(reply).first(splitAt));
    std::this_thread::sleep_for(80ms);  // longer than one read of the port
  }
  const auto rest = std::span(reply).subspan(splitAt);
  if (paced) {
    WritePaced(cable.device, message.size(), rest);
  } else {
    Write(cable.device, rest);
  }
  return true;
}

Bytes Encoder::Answer(const Bytes& message, bool ignoreWrite) {
  if (message[0] == kUnframed) return AnswerLogRequest(message);
  if (message[0] != kFramed || Sum(message) != 0xFF || message[1] == kBeep) return {};

  Bytes reply{kFramed, 0x00};
  const size_t block = message[2] % card.blocks.size();
  switch (message[1]) {
    case kConfigure:
      card.blocksInUse = message[2];
      card.guarded = card.guarded || message[3] != 0;
      break;
    case kBlockRead:
      if (!card.guarded) card.blocks[block] = BlockAt(message, 3);
      break;
    case kBlockWrite:
      if (ignoreWrite || (card.guarded && BlockAt(message, 3) != card.blocks[kCodeBlock])) break;
      card.blocks[block] = BlockAt(message, 7);
      if (block == 0) card.guarded = false;
      break;
    case kCardData:
      for (size_t n = 1; n <= kCodeBlock; ++n) {
        std::ranges::copy(card.blocks[n], std::back_inserter(reply));
      }
      reply.push_back(card.blocksInUse);
      break;
    default:
      break;
  }
  reply.push_back(0xFF - Sum(reply));
  return reply;
}

Bytes Encoder::AnswerLogRequest(const Bytes& message) {
  if (message == Bytes{kUnframed, 0x03, 0x06, 0xC5}) doorLog.clear();
  if (message != Bytes{kUnframed, 0x03, 0x09, 0xC5}) return {};
  Bytes answer{0x5A, 0xA5, kFirmwareVersion >> 8, kFirmwareVersion & 0xFF, 0x00};
  const size_t size = answer.size() + 8 * kLogEntries;
  std::ranges::copy(doorLog, std::back_inserter(answer));
  answer.resize(size);
  return answer;
}

}  // namespace sim
