// Tests write bytes as text, "80 15 6A", which also makes a failure readable.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  // Reading stops at the end or at the first word that is not hex, so empty text gives no bytes.
  for (unsigned byte = 0; in >> std::hex >> byte;) bytes.push_back(static_cast<uint8_t>(byte));
  return bytes;
}

template <class Bytes>
std::string ToHex(const Bytes& bytes) {
  std::string text;
  for (const auto element : bytes) {
    // A plain char may be negative, so it is made unsigned before indexing: -1 becomes 255 and
    // prints as FF.
    const auto byte = static_cast<uint8_t>(element);
    if (!text.empty()) text += ' ';
    text += "0123456789ABCDEF"[byte / 16];
    text += "0123456789ABCDEF"[byte % 16];
  }
  return text;
}
