// The encoder and the server together.
#include "tests/support/desk_fixture.h"

namespace {

// The one-call exports connect for themselves, so a check-in is six requests: 0 Connect, 1
// configuration, 2 lock lookup, 3 new record, 4 record update, 5 lock update.
class Guest : public DeskFixture {
 protected:
  int CheckIn(const int* room = kRoom) {
    return GuestCheckIn(port, 0, kHost, tcpPort, "Ada", room);
  }

  using Record = sim::proto::OperationRecordDoorLock;

  // Changes the added record as the server announces it. Request 0 is the Connect.
  void EditEcho(const std::function<void(Record&)>& edit) {
    const auto inReplies = [edit](Replies& replies) {
      // Reply 0 is the confirmation and reply 1 the announcement that carries the record.
      edit(*replies[1].mutable_operationrecorddoorlockresponse()->mutable_operationrecords(0));
    };
    server.Behave({.editReplies = {{3, inReplies}}});
  }

  // The widths stay 3, 4 and 5 bits.
  void EchoCard(int kind, int building, int floor, int room) {
    EditEcho([=](Record& record) {
      record.set_type(kind);
      record.mutable_lock()->set_seqid(room);
      record.mutable_lock()->mutable_owner()->set_seqid(floor);
      record.mutable_lock()->mutable_owner()->mutable_owner()->set_seqid(building);
    });
  }

  // The newest record's status, and the room's state.
  [[nodiscard]] std::pair<int, int> Books() const {
    // One copy of the state serves both values, so they belong to the same moment.
    const sim::Estate doors = server.State().doors;
    return {doors.records.back().status(), doors.locks[0].state()};
  }
};

// Follows status and state through both ways out: a check-out by card ends the record with status
// 3, one by room with status 2, and both set the room's state back to 0.
TEST_F(Guest, AWholeStay) {
  ASSERT_EQ(CheckIn(), 0);
  EXPECT_EQ(CardContents(), "12 34 10 47 83 5E 72 97 03 04 05 00");
  EXPECT_EQ(Books(), std::pair(1, 1));

  std::array<uint32_t, 3> card{};
  EXPECT_EQ(ReadUserCard(port, 0, kHost, tcpPort, card.data()), 0);
  EXPECT_EQ(card, (std::array<uint32_t, 3>{1, kDoorStamp, 0}));

  EXPECT_EQ(DumpServerDataToFile(kHost, tcpPort, dumpPath.c_str(), 3), 0);
  // The dump picks its own widths, here 3 bits for the floor and 5 for the room: 2 * 256 + 3 * 32
  // + 17 = 625. The card's address uses the server's widths instead.
  EXPECT_EQ(Dumped(), "order\tname\taddress\r\n0\t317\t625\r\n");

  EXPECT_EQ(GuestCheckOut(port, 0, kHost, tcpPort, nullptr), 0);
  EXPECT_EQ(CardContents(), kBlankCard);
  EXPECT_EQ(Books(), std::pair(3, 0));

  ASSERT_EQ(CheckIn(), 0);
  encoder.Behave({});
  // A check-out by room never touches the card, so it works even with a null port.
  EXPECT_EQ(GuestCheckOut(nullptr, 0, kHost, tcpPort, kRoom), 0);
  EXPECT_EQ(Books(), std::pair(2, 0));
  EXPECT_TRUE(Wire().empty());
}

TEST_F(Guest, TheCardExportsServeAsAClientsCallbacks) {
  client.reset(lockClientInit(ClearCard, ReadCard, WriteCard));
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(lockClientDoCheckIn4Doorlock(client.get(), port, 0, "Ada", kRoom), 0);
  EXPECT_EQ(lockClientDoCheckOut4Doorlock(client.get(), port, 0, nullptr), 0);
  EXPECT_EQ(Books(), std::pair(3, 0));
}

TEST_F(Guest, ARefusedAccountOrAMissingServerLeavesTheCardAlone) {
  server.Edit([](sim::Hotel& hotel) { hotel.account += "!"; });
  const sim::BoundSocket deaf;
  // The first target refuses the account and the second does not take the connection. Only the
  // four calls to the first leave a request behind.
  for (const int target : {tcpPort, int{deaf.port}}) {
    EXPECT_EQ(GuestCheckIn(port, 0, kHost, target, "Ada", kRoom), -1);
    EXPECT_EQ(GuestCheckOut(port, 0, kHost, target, nullptr), -1);
    EXPECT_EQ(ReadUserCard(port, 0, kHost, target, nullptr), -1);
    EXPECT_EQ(DumpServerDataToFile(kHost, target, dumpPath.c_str(), 1), -1);
  }
  EXPECT_EQ(Requests().size(), 4U);
  EXPECT_FALSE(watch.WasEverOpened());
}

TEST_F(Guest, AStayTooLongForTheCardIsNotConfirmed) {
  // 64 days are refused while the card is being prepared. The new record already exists on the
  // server by then, but keeps status 0, and the port stays closed.
  const int tooLong[6] = {2, 3, 17, 0, KEYVANE_DAYS, 64};
  EXPECT_EQ(CheckIn(tooLong), -1);
  EXPECT_EQ(Books(), std::pair(0, 0));
  EXPECT_FALSE(watch.WasEverOpened());
}

TEST_F(Guest, AGuestsRecordNeverBecomesAMasterKey) {
  // Every case must stop after the new record, request 3, without confirming it. EchoCard and
  // EditEcho restart the request log, so the count of four holds for each case.
  const auto expectNoCard = [&](const char* why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(CheckIn(), -1);
    EXPECT_EQ(Requests().size(), 4U);
    EXPECT_EQ(Books(), std::pair(0, 0));
    EXPECT_FALSE(watch.WasEverOpened());
  };
  EditEcho([](Record& record) {
    record.clear_numofbuildingbits();
    record.clear_numoffloorbits();
    record.clear_numoflockbits();
  });
  expectNoCard("no widths");
  EchoCard(1, 2, 3, 31);
  expectNoCard("the whole floor");
  // 63 cut to five bits is 31, all ones, so the check has to look at the cut number.
  EchoCard(1, 2, 3, 63);
  expectNoCard("the whole floor, once the number is cut");
  EchoCard(1, 2, 15, 31);
  expectNoCard("the whole building");
  EchoCard(1, 7, 15, 31);
  expectNoCard("every room");
}

TEST_F(Guest, EveryOtherAddressIsWritten) {
  const auto expectAddress = [&](int result, const char* bytes2And3) {
    EXPECT_EQ(result, 0) << bytes2And3;
    // Bytes 2 and 3 hold the 12-bit address shifted left by four, low byte first. Building 2,
    // floor 3 and room 5 give 0x465, then 0x4650, written as "50 46".
    EXPECT_EQ(CardContents().substr(6, 5), bytes2And3);
  };
  EchoCard(1, 2, 3, 37);  // cut to room 5
  expectAddress(CheckIn(), "50 46");
  EchoCard(1, 2, 15, 17);  // wildcards that fit no kind
  expectAddress(CheckIn(), "10 5F");
  // A wildcard building and room with a real floor match none of the refused patterns.
  EchoCard(1, 7, 3, 31);
  expectAddress(CheckIn(), "F0 E7");
  EchoCard(22, 2, 3, 31);  // the server asks for a floor's key
  expectAddress(CheckIn(), "F0 47");

  // A host that drives a client gets what it asks for.
  client.reset(lockClientInit(ClearCard, ReadCard, WriteCard));
  // Set before Connect, so that the Connect is request 0 and the new record is request 3, as in
  // the one-call exports.
  EchoCard(1, 7, 15, 31);
  ASSERT_EQ(Connect(), 0);
  expectAddress(lockClientDoCheckIn4Doorlock(client.get(), port, 0, "Ada", kRoom), "F0 FF");
}

TEST_F(Guest, ACardThatSurvivesTheClearKeepsItsRecordOpen) {
  ASSERT_EQ(CheckIn(), 0);
  server.Edit([](sim::Hotel& hotel) { hotel.configuration.set_agentiddoorlock(7); });
  EXPECT_EQ(GuestCheckOut(port, 0, kHost, tcpPort, nullptr), -1);
  // The server hears of a check-out by card only after the card is cleared, so here both the
  // record and the room stay as they were.
  EXPECT_EQ(Books(), std::pair(1, 1));
}

TEST_F(Guest, ConcurrentCheckInsHoldTheirConversationsOneAfterAnother) {
  {
    std::array<std::jthread, 4> desks;
    for (auto& desk : desks) desk = std::jthread([&] { EXPECT_EQ(CheckIn(), 0); });
  }
  const auto requests = server.Received();
  ASSERT_EQ(requests.size(), 24U);
  for (int64_t n = 0; const RPCMessage& request : requests) {
    // Each block of six starts with a Connect under id 0, and the rest carry that block's session:
    // request 7 has 42 + 7 / 6 = 43. Mixed conversations would break the pattern.
    EXPECT_EQ(request.id(), n % 6 == 0 ? 0 : 42 + n / 6) << n;
    ++n;
  }
}

TEST_F(Guest, ConcurrentClientsShareTheEncoderWithTheOtherCalls) {
  const auto ownClient = [&] {
    const Client own(lockClientInit(ClearCard, ReadCard, WriteCard), lockClientFree);
    EXPECT_EQ(lockClientConnect(own.get(), kHost, tcpPort, kAccount, kAccount), 0);
    EXPECT_EQ(lockClientDoCheckIn4Doorlock(own.get(), port, 0, "Ada", kRoom), 0);
    EXPECT_EQ(lockClientDoReadCard4Cabinetlock(own.get(), port, 0, nullptr), 0);
  };
  // The threads join when the array goes out of scope, before the fixture's encoder and server are
  // torn down.
  const std::jthread desks[] = {
      std::jthread(ownClient), std::jthread(ownClient),
      std::jthread([&] { EXPECT_EQ(CheckIn(), 0); }),
      std::jthread([&] { EXPECT_EQ(GetFirmwareVersion(port), sim::Encoder::kFirmwareVersion); }),
      std::jthread([&] { EXPECT_EQ(FireBeep(port, 0, 100), 0); })};
}

}  // namespace
