// The tests of the exports are Linux programs, beside the simulators. To run them against the DLL,
// forwarder.cpp stands in for the library and hands each call over a socket to relay.exe, which
// has the DLL loaded. Card callbacks come back the same way. This is what the two share.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace relay {

// On 32-bit Windows every argument is one word: a number, or a pointer to a buffer or a function.
struct Argument {
  enum Kind : uint32_t { kWord, kBuffer, kClearCallback, kReadCallback, kWriteCallback };

  Kind kind = kWord;
  uint32_t word = 0;
  std::string buffer = {};
};

// A call. It returns without `function`, with its result and with its buffers as they were left.
struct Call {
  std::string function;
  std::vector<Argument> arguments;
  uint32_t result = 0;
};

// Each side defines these three. The socket is the calling thread's own.
void SendBytes(const std::string& bytes);
void ReceiveBytes(void* bytes, size_t count);
uint32_t Execute(Call& call);

inline void Send(const Call& call) {
  std::string bytes;
  const auto putWord = [&](size_t value) {
    const auto word = static_cast<uint32_t>(value);
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
  };
  const auto putText = [&](const std::string& text) {
    putWord(text.size());
    bytes += text;
  };
  putText(call.function);
  putWord(call.result);
  putWord(call.arguments.size());
  for (const Argument& argument : call.arguments) {
    putWord(argument.kind);
    putWord(argument.word);
    putText(argument.buffer);
  }
  SendBytes(bytes);
}

inline Call Receive() {
  const auto word = [] {
    uint32_t value = 0;
    ReceiveBytes(&value, sizeof value);
    return value;
  };
  const auto text = [&] {
    std::string value(word(), '\0');
    ReceiveBytes(value.data(), value.size());
    return value;
  };
  Call call;
  call.function = text();
  call.result = word();
  call.arguments.resize(word());
  for (Argument& argument : call.arguments) argument = {Argument::Kind{word()}, word(), text()};
  return call;
}

// Executes the other side's calls until one of our own returns.
inline Call Serve() {
  for (;;) {
    Call call = Receive();
    if (call.function.empty()) return call;
    call.result = Execute(call);
    call.function.clear();
    Send(call);
  }
}

// A pointer argument, which may be null, and how many elements lie behind it.
template <class Element>
struct Array {
  Element* data;
  size_t count = 1;
};

template <class Element>
Array(Element*, size_t = 1) -> Array<Element>;

template <class Element>
Argument Pack(Array<Element> array) {
  if (!array.data) return {};
  return {Argument::kBuffer,
          0,
          {reinterpret_cast<const char*>(array.data), array.count * sizeof(Element)}};
}

inline Argument Pack(const char* text) {
  return Pack(Array{text, text ? std::char_traits<char>::length(text) + 1 : 0});
}

inline Argument Pack(int64_t word) { return {Argument::kWord, static_cast<uint32_t>(word)}; }

inline Argument Pack(Argument::Kind kind) { return {kind}; }

template <class Element>
requires(!std::is_const_v<Element>) void Unpack(Array<Element> array, const Argument& returned) {
  returned.buffer.copy(reinterpret_cast<char*>(array.data), returned.buffer.size());
}

void Unpack(const auto& /*inputOnly*/, const Argument& /*returned*/) {}

// Calls a function of the other side.
int Forward(const char* function, auto... arguments) {
  Send({function, {Pack(arguments)...}});
  const Call returned = Serve();
  [[maybe_unused]] auto next = returned.arguments.begin();
  (Unpack(arguments, *next++), ...);
  return static_cast<int>(returned.result);
}

}  // namespace relay
