/*
 * Connects a client to a simulated server and checks what goes over the wire, which result code
 * comes back and whether a session remains. The tests follow a connect with Ping(), whose own
 * result and request id show the session state: 42 after a successful connect, 0 when no session
 * is held. They share the fixture's client and server, and server.Behave both sets the next
 * replies and restarts the request log. Request numbers in a test therefore count from the latest
 * Behave.
 */
#include "tests/support/desk_fixture.h"

namespace {

using Connecting = DeskFixture;

TEST_F(Connecting, SendsTheAccountAndCarriesTheSessionFromThenOn) {
  server.Edit([](sim::Hotel& hotel) { hotel.account = "desk"; });
  // Only the low 16 bits of the port count, so adding 65536 still reaches the server.
  EXPECT_EQ(lockClientConnect(client.get(), kHost, tcpPort + 65536, "desk", "desk"), 0);
  EXPECT_EQ(Ping(), 0);
  // A refused connect also ends the session that the first one had won: the next Ping goes out
  // with id 0 instead of 42. The old connection is given up too, which is why just one is open at
  // the end.
  EXPECT_EQ(lockClientConnect(client.get(), kHost, tcpPort, "desk", "wrong"), -106);
  EXPECT_EQ(Ping(), -106);
  const std::string ping =
      " dir: C2S type: GetObjects cot: Act"
      " mainCfgRequest { withConditions: true mainCfgs { id: 1 } }";
  const std::string connect =
      R"(id: 0 dir: C2S type: Connect cot: Act connectRequest { name: "desk")";
  EXPECT_EQ(Requests(), (Lines{connect + R"( password: "desk" })", "id: 42" + ping,
                               connect + R"( password: "wrong" })", "id: 0" + ping}));
  EXPECT_TRUE(Eventually([&] { return server.OpenConnections() == 1; }));
}

TEST_F(Connecting, OnlyAConfirmationGrantsASessionAndOnlyARefusalFails) {
  // Each row holds the kind of the first reply, whether it keeps its successful result, and what
  // the connect returns. An unsuccessful Spont is not taken as a refusal, and a successful Actterm
  // passes without granting a session.
  const std::tuple<RPCMessage::Cot, bool, int> cases[] = {{RPCMessage::Actterm, true, 0},
                                                          {RPCMessage::Spont, false, 0},
                                                          {RPCMessage::Actterm, false, -106},
                                                          {RPCMessage::Actcon, false, -106}};
  for (const auto& [cot, successful, result] : cases) {
    server.Behave({.editReplies = {{0, [cot = cot, successful = successful](Replies& replies) {
                                      replies[0].set_cot(cot);
                                      if (!successful) replies[0].clear_result();
                                    }}}});
    EXPECT_EQ(Connect(), result) << cot;
    Ping();
    // Request 0 is the Connect and request 1 the Ping. Its id stays 0 in all four cases, even
    // where the connect returned 0.
    EXPECT_EQ(server.Received().at(1).id(), 0) << cot;
  }
}

TEST_F(Connecting, WithoutAConnectionOperationsFailAtTheirFirstSend) {
  // A client that has never connected gives -1, while one whose connect has failed gives -104
  // below.
  EXPECT_EQ(Ping(), -1);
  const sim::BoundSocket deaf;
  EXPECT_EQ(lockClientConnect(client.get(), kHost, deaf.port, "a", "b"), -101);
  EXPECT_EQ(Ping(), -104);
  // Host names are not looked up, so even "localhost" fails like an empty or overlong name.
  for (const std::string& name : {std::string("localhost"), std::string(), std::string(300, 'x')}) {
    EXPECT_EQ(lockClientConnect(client.get(), name.c_str(), tcpPort, "a", "b"), -101) << name;
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(Connecting, ASilentServerGivesNoReply) {
  // Request 0, the Connect, is the one left without an answer.
  server.Behave({.stallAt = 0});
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Connect(), -105); }), TakesAbout(3000));
}

TEST_F(Connecting, NullArgumentsFailBeforeAnythingIsSent) {
  ASSERT_EQ(Connect(), 0);
  // Empties the request log, so that the Connect above does not count in the final check.
  server.Behave({});
  LockClient* const handle = client.get();
  // All calls run while the list is built, before the first result is compared. A null output
  // array with a valid handle is missing here because it is allowed, and so is a null room at
  // check-out, which means "use the card".
  for (const int result : {lockClientConnect(nullptr, kHost, tcpPort, "a", "b"),
                           lockClientConnect(handle, nullptr, tcpPort, "a", "b"),
                           lockClientConnect(handle, kHost, tcpPort, nullptr, "b"),
                           lockClientConnect(handle, kHost, tcpPort, "a", nullptr),
                           lockClientDoReadCard4Doorlock(nullptr, port, 0, nullptr),
                           lockClientDoReadCard4Cabinetlock(nullptr, port, 0, nullptr),
                           lockClientDoCheckIn4Doorlock(nullptr, port, 0, "Ada", kRoom),
                           lockClientDoCheckIn4Doorlock(handle, port, 0, nullptr, kRoom),
                           lockClientDoCheckIn4Doorlock(handle, port, 0, "Ada", nullptr),
                           lockClientDoCheckIn4Cabinetlock(nullptr, port, 0, "Ada", kRoom),
                           lockClientDoCheckIn4Cabinetlock(handle, port, 0, nullptr, kRoom),
                           lockClientDoCheckIn4Cabinetlock(handle, port, 0, "Ada", nullptr),
                           lockClientDoCheckOut4Doorlock(nullptr, port, 0, kRoom),
                           lockClientDoCheckOut4Cabinetlock(nullptr, port, 0, kRoom),
                           lockClientDoDumpRoomAddress(nullptr, dumpPath.c_str(), 11),
                           lockClientDoDumpRoomAddress(handle, nullptr, 11),
                           GuestCheckIn(port, 0, nullptr, tcpPort, "Ada", kRoom),
                           GuestCheckIn(port, 0, kHost, tcpPort, nullptr, kRoom),
                           GuestCheckIn(port, 0, kHost, tcpPort, "Ada", nullptr),
                           GuestCheckOut(port, 0, nullptr, tcpPort, kRoom),
                           ReadUserCard(port, 0, nullptr, tcpPort, nullptr),
                           DumpServerDataToFile(nullptr, tcpPort, dumpPath.c_str(), 3),
                           DumpServerDataToFile(kHost, tcpPort, nullptr, 3)}) {
    EXPECT_EQ(result, -1);
  }
  lockClientFree(nullptr);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
