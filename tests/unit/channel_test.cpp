/*
 * Runs the TCP and UDP channels against real sockets on the loopback address. The channel works
 * from the caller's ChannelConfig and counts errors in it, so the tests can read the tally there
 * and change the address between calls. Send and Recv report failure as 0, which leaves errorCount
 * to tell one cause from another.
 */
#include "driver/channel.h"

#include <gtest/gtest.h>

#include "sim/loopback.h"
#include "tests/support/timing.h"

namespace keyvane {
namespace {

ChannelConfig ConfigFor(uint32_t kind, uint16_t port, const std::string& host = sim::kLoopback) {
  ChannelConfig config{.kind = kind, .port = port};
  // Stops one short of the array's size, so a long host cannot overwrite the last byte, which is
  // kept for the terminator.
  host.copy(config.host.data(), config.host.size() - 1);
  return config;
}

// Waits for data. A peer that has hung up gives an empty string.
std::string Take(int socket) {
  std::string bytes(64, '\0');
  bytes.resize(static_cast<size_t>(recv(socket, bytes.data(), bytes.size(), 0)));
  return bytes;
}

class Channel : public testing::Test {
 protected:
  int Recv(TComm& from) { return from.Recv(buffer.data(), static_cast<int>(buffer.size()), 60000); }

  // The order of these members matters: config needs the listener's port, and channel holds a
  // pointer to config.
  sim::Listener server;
  ChannelConfig config = ConfigFor(ChannelConfig::kTcp, server.port);
  TTCPClientComm channel{&config};
  std::array<char, 16> buffer{};
};

TEST_F(Channel, TcpCountsSilenceAsAnErrorButNotAHangUp) {
  ASSERT_TRUE(channel.Open());
  sim::Descriptor peer = server.Accept();
  EXPECT_EQ(channel.Send("ping", 4), 4);
  EXPECT_EQ(Take(peer), "ping");
  ASSERT_TRUE(sim::SendAll(peer, "pong"));
  EXPECT_EQ(Recv(channel), 4);
  EXPECT_STREQ(buffer.data(), "pong");

  // Silence and a hang-up both return 0, but only silence adds to the count, which therefore stays
  // at 1 after the peer closes below.
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Recv(channel), 0); }), TakesAbout(200));
  EXPECT_EQ(config.errorCount, 1U);

  peer = {};
  EXPECT_EQ(Recv(channel), 0);
  EXPECT_EQ(config.errorCount, 1U);
  // The kernel may still accept a send just after the peer has closed, so the failure is waited
  // for.
  EXPECT_TRUE(Eventually([&] { return channel.Send("ping", 4) == 0; }));
  EXPECT_GT(config.errorCount, 1U);
}

TEST_F(Channel, TcpReopensByClosingFirstAndIsInertWhenClosed) {
  ASSERT_TRUE(channel.Open());
  const sim::Descriptor first = server.Accept();
  ASSERT_TRUE(channel.Open());
  // The empty read shows that the second Open hung up the first connection.
  EXPECT_EQ(Take(first), "");

  channel.Close();
  EXPECT_EQ(channel.Send("x", 1), 0);
  EXPECT_EQ(Recv(channel), 0);
  EXPECT_EQ(config.errorCount, 0U);
}

TEST_F(Channel, TcpSendsWithoutDelay) {
  // The system hands out the lowest free descriptor. The temporary closes its copy at the end of
  // this statement, which frees the number for the socket that Open makes next.
  const int next = sim::Descriptor(dup(0), "dup");  // the number that the socket will get
  ASSERT_TRUE(channel.Open());
  int noDelay = 0;
  socklen_t size = sizeof noDelay;
  ASSERT_EQ(getsockopt(next, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
  EXPECT_TRUE(noDelay);
}

TEST_F(Channel, AHostThatIsNoIpv4AddressDoesNotReachThisMachine) {
  for (const char* host : {"localhost", "", "127.0.0.1.1", "::1"}) {
    config = ConfigFor(0, server.port, host);
    EXPECT_FALSE(channel.Open()) << host;
    TUDPComm datagrams(&config);
    EXPECT_EQ(datagrams.Send("x", 1), 0) << host;
    EXPECT_FALSE(datagrams.Open()) << host;
  }
}

TEST_F(Channel, TheFactoryGivesAnOpenUdpChannelOrAClosedTcpOne) {
  EXPECT_EQ(CreateComm(&config)->Send("x", 1), 0);
  // A cast to a reference throws if the type is wrong, so this checks the factory's choice as
  // well.
  EXPECT_TRUE(dynamic_cast<TTCPClientComm&>(*CreateComm(&config)).Open());

  const sim::BoundSocket peer(SOCK_DGRAM);
  config = ConfigFor(ChannelConfig::kUdp, peer.port);
  const auto datagrams = CreateComm(&config);
  EXPECT_EQ(datagrams->Send("ping", 4), 4);
  EXPECT_EQ(Take(peer.fd), "ping");
  // More than a UDP datagram over IPv4 can carry, which is 65507 bytes, so the send fails and is
  // counted.
  const std::string oversized(70000, 'x');
  EXPECT_EQ(datagrams->Send(oversized.data(), 70000), 0);
  EXPECT_EQ(config.errorCount, 1U);

  config.kind = 3;
  EXPECT_EQ(CreateComm(&config), nullptr);
  EXPECT_EQ(CreateComm(nullptr), nullptr);
}

}  // namespace
}  // namespace keyvane
