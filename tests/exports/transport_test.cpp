// Framing, and the rules of the reply waits.
#include "tests/support/desk_fixture.h"

namespace {

class Transport : public SessionFixture {
 protected:
  int CheckIn(const std::string& guest = "Ada") {
    return lockClientDoCheckIn4Doorlock(client.get(), "slot", 5, guest.c_str(), kRoom);
  }

  void EditReplies(size_t request, const std::function<void(Replies&)>& edit) {
    server.Behave({.editReplies = {{request, edit}}});
  }

  // A frame that would refuse the next query, were it taken for its reply.
  static std::string Poison() {
    RPCMessage query;
    query.set_type(RPCMessage::GetObjects);
    RPCMessage refusal = sim::ReplyTo(query, RPCMessage::Actcon, sim::proto::Result::Timeout);
    refusal.mutable_result()->set_description(std::string(150, '\xFF'));
    return sim::Framed(refusal);
  }
};

long HostCpuMilliseconds() {
  clockid_t clock = 0;
  timespec used{};
  EXPECT_EQ(clock_getcpuclockid(HostProcess(), &clock), 0);
  clock_gettime(clock, &used);
  return used.tv_sec * 1000 + used.tv_nsec / 1'000'000;
}

TEST_F(Transport, FramesMayBeLongAndSplitAnywhere) {
  server.Behave({.trickle = 24});
  EXPECT_EQ(CheckIn(std::string(100, 'x')), 0);
  server.Behave({});
  const std::string longName(20000, 'y');
  EXPECT_EQ(CheckIn(longName), 0);
  EXPECT_EQ(server.State().doors.records.back().owner(), longName);
}

TEST_F(Transport, EventsAndMessagesForNobodyAreSkipped) {
  server.Behave({.chatter = true});
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(CheckIn(), 0);
  EXPECT_EQ(host.card.stamp.day, 14) << "the card was made from another desk's record";
  EXPECT_EQ(lockClientDoCheckOut4Doorlock(client.get(), "slot", 5, kRoom), 0);
  EXPECT_EQ(lockClientDoDumpRoomAddress(client.get(), dumpPath.c_str(), 11), 0);
  EXPECT_THAT(Dumped(), testing::HasSubstr("317"));
}

TEST_F(Transport, ChatterDoesNotPassForTheConfirmationThatNeverComes) {
  server.Behave({.refuseAt = 4, .chatter = true});
  EXPECT_EQ(CheckIn(), -106);
  server.Behave({.editReplies = {{4, [](Replies& replies) {
                                    for (RPCMessage& reply : replies)
                                      reply.set_cot(RPCMessage::Introgen);
                                    replies.push_back(replies[0]);
                                    replies.back().clear_result();
                                  }}}});
  EXPECT_EQ(CheckIn(), -106);

  const int wholeRoom[4] = {2, 3, 17, 1};
  server.Behave({.refuseAt = 2, .chatter = true});
  EXPECT_EQ(lockClientDoCheckOut4Doorlock(client.get(), "slot", 5, wholeRoom), -106);
}

TEST_F(Transport, AnEventIsNoAnswerToAQuery) {
  const auto asEvent = [](Replies& replies) { replies[0].set_cot(RPCMessage::Spont); };
  EditReplies(0, asEvent);
  EXPECT_EQ(Ping(), -106);
  EditReplies(5, asEvent);
  EXPECT_EQ(lockClientDoDumpRoomAddress(client.get(), dumpPath.c_str(), 11), 0);
  EXPECT_EQ(Dumped(), "order\tname\taddress\r\n");
}

TEST_F(Transport, FramesThatHaveArrivedCostNoWaiting) {
  EditReplies(0, [](Replies& replies) {
    RPCMessage event = replies[1];
    event.set_cot(RPCMessage::Spont);
    replies.insert(replies.begin(), 40, event);
  });
  EXPECT_THAT(MillisecondsOf([&] { EXPECT_EQ(Ping(), 0); }), TakesAbout(0));
}

TEST_F(Transport, LeftoversAreDroppedWholeWhereverTheyWereCut) {
  const std::string frame = Poison();
  for (const size_t cut : {size_t{1}, size_t{2}, size_t{40}, frame.size() - 1, frame.size()}) {
    server.Behave(
        {.editBytes = {{0, [&](std::string& bytes) { bytes += frame + frame.substr(0, cut); }},
                       {1, [&](std::string& bytes) { bytes.insert(0, frame.substr(cut)); }}}});
    EXPECT_EQ(Ping(), 0) << cut;
    EXPECT_EQ(Ping(), 0) << cut;
  }
}

TEST_F(Transport, LeftoversThatWillNeverBeCompletedDoNotSpoilTheNextWait) {
  const auto leave = [&](const std::string& rest) {
    server.Behave({.editBytes = {{0, [rest](std::string& bytes) { bytes += rest; }}}});
    EXPECT_EQ(Ping(), 0);
  };
  leave("\xFF\xFF\xFF\xFF\xFF");
  EXPECT_EQ(Ping(), 0);

  leave(Poison().substr(0, 9));
  EXPECT_EQ(Connect(), 0);

  server.Behave({.editBytes = {{0, [](std::string& bytes) { bytes = Poison().substr(0, 9); }}}});
  EXPECT_EQ(Ping(), -105);
  EXPECT_EQ(Ping(), 0);
}

TEST_F(Transport, AnUnparsableFrameBlocksWhatFollowsForOneWait) {
  server.Behave({.editBytes = {{0, [](std::string& bytes) { bytes.insert(0, "\x02\x08\x01"); }}}});
  EXPECT_EQ(Ping(), -105);
  EXPECT_EQ(Ping(), 0);
}

TEST_F(Transport, AHangUpIsWaitedOutWithoutSpinning) {
  server.Behave({.hangUpAt = 0});
  const long before = HostCpuMilliseconds();
  EXPECT_EQ(Ping(), -105);
  EXPECT_LT(HostCpuMilliseconds() - before, 500);
  EXPECT_TRUE(Eventually([&] { return Ping() == -104; }));
}

TEST_F(Transport, AQueryNeedsDataAndTakesTheLaterOfTwo) {
  EditReplies(0, [](Replies& replies) { replies[0].mutable_maincfgresponse()->clear_maincfgs(); });
  EXPECT_EQ(Ping(), -106);

  EditReplies(0, [](Replies& replies) {
    replies[1] = replies[0];
    auto& list = *replies[1].mutable_maincfgresponse();
    *list.add_maincfgs() = list.maincfgs(0);
    list.mutable_maincfgs(0)->set_agentiddoorlock(7);
  });
  EXPECT_EQ(CheckIn(), 0);
  EXPECT_EQ(host.accessCode, 7U);
}

TEST_F(Transport, AChangeTakesItsEventFirstOrLastAndWithoutAResult) {
  EditReplies(2, [](Replies& replies) {
    replies[1].clear_result();
    std::swap(replies[0], replies[1]);
  });
  EXPECT_EQ(CheckIn(), 0);
}

TEST_F(Transport, AChangeThatIsConfirmedButNeverAnnouncedGivesNoReply) {
  EditReplies(4,
              [](Replies& replies) { replies[1].mutable_lockdoorlockresponse()->clear_locks(); });
  EXPECT_EQ(CheckIn(), -105);
}

}  // namespace
