// Byte channels over NSPR sockets. A channel serves one thread at a time.
#pragma once

#include <prio.h>

#include <array>
#include <cstdint>
#include <memory>

namespace keyvane {

// Must outlive every channel made from it.
struct ChannelConfig {
  static constexpr uint32_t kUdp = 1;
  static constexpr uint32_t kTcp = 2;

  uint32_t kind = 0;        // read by CreateComm alone
  uint32_t errorCount = 0;  // failed sends and receives, a receive that timed out included
  uint16_t port = 0;
  std::array<char, 64> host{};  // a numeric IPv4 address: names are never looked up
};

class TComm {
 public:
  explicit TComm(ChannelConfig* config) : config(config) {}

  // Both return the number of bytes moved, and 0 on failure. A failure leaves the channel open.
  virtual int Recv(void* buf, int len, int timeoutMs) = 0;
  virtual int Send(const void* buf, int len) = 0;
  virtual bool IsReady() = 0;
  virtual void Flush() = 0;
  virtual ~TComm() = default;

 protected:
  bool isOpen = false;
  ChannelConfig* config;
};

class TSocketComm : public TComm {
 public:
  using TComm::TComm;

  int Recv(void* /*buf*/, int /*len*/, int /*timeoutMs*/) override { return 0; }
  int Send(const void* /*buf*/, int /*len*/) override { return 0; }
  bool IsReady() override { return true; }
  void Flush() override {}
  virtual bool Open() { return false; }
  virtual void Close() {}

 protected:
  struct SocketCloser {
    void operator()(PRFileDesc* socket) const { PR_Close(socket); }
  };
  using Socket = std::unique_ptr<PRFileDesc, SocketCloser>;

  // False unless the configured host is a numeric IPv4 address.
  bool ParsePeer(PRNetAddr& address) const;

  // Turns NSPR's result into ours, counting a failure.
  int Transferred(PRInt32 result);
};

class TTCPClientComm final : public TSocketComm {
 public:
  static constexpr uint16_t kRecvWaitMs = 200;

  using TSocketComm::TSocketComm;
  ~TTCPClientComm() override { TTCPClientComm::Close(); }

  // Waits kRecvWaitMs whatever `timeoutMs` says, but not at all once the peer has gone.
  int Recv(void* buf, int len, int timeoutMs) override;
  int Send(const void* buf, int len) override;
  // Connects, or connects anew, for as long as the operating system keeps trying.
  bool Open() override;
  void Close() override;

 private:
  Socket socket;
  PRNetAddr address{};
};

// Only sends. Opens as it is constructed.
class TUDPComm final : public TSocketComm {
 public:
  explicit TUDPComm(ChannelConfig* config) : TSocketComm(config) { TUDPComm::Open(); }

  int Send(const void* buf, int len) override;
  bool Open() override;
  void Close() override;

 private:
  Socket socket;
  PRNetAddr address{};
};

// A channel of the configured kind, or null. A TCP channel is not yet connected.
std::unique_ptr<TComm> CreateComm(ChannelConfig* config);

}  // namespace keyvane
