// Reading, check-in and check-out through a host's own callbacks, each for doors and for cabinets.
#include <climits>
#include <regex>

#include "tests/support/desk_fixture.h"

namespace {

// What differs between door and cabinet locks, so that one test body can serve both. The function
// types are taken from the door exports, and the cabinet exports must have the same signatures to
// fit.
struct Family {
  std::string name;
  decltype(&lockClientDoReadCard4Doorlock) read;
  decltype(&lockClientDoCheckIn4Doorlock) checkIn;
  decltype(&lockClientDoCheckOut4Doorlock) checkOut;
  // Points to a member of the hotel, not to an object; it is applied to a given hotel to get its
  // doors or its cabinets.
  sim::Estate sim::Hotel::*estate;
  uint32_t accessCode;
  uint32_t stamp;
  int checkOutHour;
};

const Family kDoors{"Door",
                    lockClientDoReadCard4Doorlock,
                    lockClientDoCheckIn4Doorlock,
                    lockClientDoCheckOut4Doorlock,
                    &sim::Hotel::doors,
                    kAccessCode,
                    kDoorStamp,
                    12};
const Family kCabinets{"Cabinet",
                       lockClientDoReadCard4Cabinetlock,
                       lockClientDoCheckIn4Cabinetlock,
                       lockClientDoCheckOut4Cabinetlock,
                       &sim::Hotel::cabinets,
                       kCabinetCode,
                       kCabinetStamp,
                       22};

// At check-out a 1 in the fourth place means everyone in the room. Four numbers are enough for
// that, but a check-in also reads a validity unit and count, so this array must not be used there.
constexpr int kWholeRoom[4] = {2, 3, 17, 1};

int64_t NowMs() {
  return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

// Runs one family's operations with the host's own card callbacks in place of an encoder. The
// callbacks keep the card in host.card and note their names in host.calls.
class FamilyFixture : public SessionFixture {
 protected:
  explicit FamilyFixture(const Family& family) : family(family) {}

  int Read(uint32_t* out) { return family.read(client.get(), "slot", 5, out); }
  int CheckIn(const int* info = kRoom) {
    return family.checkIn(client.get(), "slot", 5, "Ada", info);
  }
  // Null checks out by the card; otherwise the room numbers decide.
  int CheckOut(const int* info) { return family.checkOut(client.get(), "slot", 5, info); }

  void HaveAGuest() {
    // Drops any behaviour left by an earlier step, so that this check-in succeeds. The second
    // Behave and the clear restart both logs, and the next operation begins at request 0.
    server.Behave({});
    ASSERT_EQ(CheckIn(), 0);
    server.Behave({});
    host.calls.clear();
  }

  [[nodiscard]] sim::Estate Estate() const { return server.State().*family.estate; }

  const Family& family;
  // Compares addresses, so a fixture must be given kDoors itself and not a copy. It also has to be
  // declared after the reference it uses.
  const bool doors = &family == &kDoors;
};

class Operations : public FamilyFixture, public testing::WithParamInterface<const Family*> {
 protected:
  Operations() : FamilyFixture(*GetParam()) {}

  // The requests after the configuration query, with each point in time shown as "T".
  [[nodiscard]] Lines Conversation() const {
    Lines lines = Requests();
    // Needs at least one request in the log, because erasing from an empty list is undefined.
    lines.erase(lines.begin());
    // Times in milliseconds have 13 digits, and no other number in these requests is that long.
    for (std::string& line : lines) line = std::regex_replace(line, std::regex("\\d{13}"), "T");
    return lines;
  }

  [[nodiscard]] std::string Request(const std::string& type, const std::string& payload,
                                    const std::string& fields) const {
    return "id: 42 dir: C2S type: " + type + " cot: Act " + payload + family.name +
           "LockRequest { " + fields + " }";
  }

  [[nodiscard]] std::string Lookup() const {
    // The lock is sought by its three numbers alone; -1 stands in for the ids, which the client
    // does not know yet.
    return Request("GetObjects", "lock",
                   "withConditions: true locks { id: -1 seqId: 17"
                   " owner { id: -1 seqId: 3 owner { id: -1 seqId: 2 } } }");
  }

  [[nodiscard]] std::string LockUpdate(const std::string& state) const {
    return Request("UpdateObjects", "lock", "withConditions: true locks { " + lock + state + " }");
  }

  [[nodiscard]] std::string RecordQuery(const std::string& fields) const {
    return Request("GetObjects", "operationRecord",
                   "withConditions: true operationRecords { " + fields + " }");
  }

  [[nodiscard]] std::string RecordChange(const std::string& type, const std::string& fields) const {
    return Request(type, "operationRecord", "operationRecords { " + fields + " }");
  }

  // The guest's record as the client sends it back, once the card has been written.
  [[nodiscard]] std::string RecordUpdate(int status) const {
    // Doors put the echoed bit widths 3, 4 and 5 into ext0 to ext2, while cabinets put the
    // building, floor and room numbers there. The recycle time stays 0 until the guest has left.
    return RecordChange(
        "UpdateObjects",
        "id: 1 createSessionId: 42 seqId: " + stamp + " makeCardTime: T recycleCardTime: " +
            (status == 1 ? "0" : "T") + " expirationTime: T " + people +
            " type: 1 status: " + std::to_string(status) + " isReportlost: false substitute: 0 " +
            (doors ? "ext0: 3 ext1: 4 ext2: 5" : "ext0: 2 ext1: 3 ext2: 17") +
            " ext3: 21 ext4: 0 ext5: 0 ext6: 0 ext7: 0 ext8: 0 ext9: 0 ext10: 0 ext11: 29"
            " isBatchMode: false lock { " +
            lock + " } " +
            (doors ? "numOfBuildingBits: 3 numOfFloorBits: 4"
                   : "numOfRegionBits: 3 numOfSubregionBits: 4") +
            " numOfLockBits: 5");
  }

  // Changes the record that the server announces in answer to a request.
  void EditEcho(size_t request, const auto& edit) {
    // The edit is copied because it runs later, when the request arrives. It is generic because
    // door and cabinet records are different types.
    server.Behave({.editReplies = {{request, [this, edit](Replies& replies) {
                                      if (doors) {
                                        edit(*replies[1]
                                                  .mutable_operationrecorddoorlockresponse()
                                                  ->mutable_operationrecords(0));
                                      } else {
                                        edit(*replies[1]
                                                  .mutable_operationrecordcabinetlockresponse()
                                                  ->mutable_operationrecords(0));
                                      }
                                    }}}});
  }

  void ConfirmTwice(size_t request) {
    // The second reply normally announces the record. With a second confirmation in its place, the
    // client gets no echo at all.
    server.Behave({.editReplies = {{request, [](Replies& replies) { replies[1] = replies[0]; }}}});
  }

  // Answers a lock update with a reply for each letter: Confirmation, Refusal, or an event about
  // Our lock, Another, or Both.
  void AnswerLockUpdate(size_t request, const std::string& letters) {
    // Takes the reply by value, so the confirmation it is built from stays unchanged. Our lock has
    // id 1; 8 and 9 belong to others.
    const auto event = [this](RPCMessage reply, std::initializer_list<int> ids) {
      reply.set_cot(RPCMessage::Spont);
      for (const int id : ids) {
        if (doors) reply.mutable_lockdoorlockresponse()->add_locks()->set_id(id);
        if (!doors) reply.mutable_lockcabinetlockresponse()->add_locks()->set_id(id);
      }
      return reply;
    };
    const auto answer = [event, letters](Replies& replies) {
      // Must be copied before the replies are cleared below, since all the meanings are built from
      // it.
      const RPCMessage confirmation = replies[0];
      const std::map<char, RPCMessage> meanings{
          {'C', confirmation},
          {'R', sim::ReplyTo(confirmation, RPCMessage::Actcon, sim::proto::Result::UnknownError)},
          {'O', event(confirmation, {1})},
          {'A', event(confirmation, {8})},
          {'B', event(confirmation, {9, 1})}};
      replies.clear();
      for (const char letter : letters) replies.push_back(meanings.at(letter));
    };
    server.Behave({.editReplies = {{request, answer}}});
  }

  const std::string lock =
      R"(id: 1 seqId: 17 name: "317" owner { id: 1 seqId: 3 owner { id: 1 seqId: 2 } })";
  const std::string people =
      "creator: \"" + std::string(kAccount) + R"(" owner: "Ada" ownerId: "")";
  const std::string stamp = std::to_string(family.stamp);
};

// Names the two runs "Doors" and "Cabinets".
INSTANTIATE_TEST_SUITE_P(, Operations, testing::Values(&kDoors, &kCabinets),
                         [](const auto& each) { return each.param->name + "s"; });

TEST_P(Operations, CheckInSendsTheseRequests) {
  // The fixture has already used up a session number, so the counter goes back to 42 to match the
  // expected texts. The account is changed to show that the record's creator stays kAccount
  // whoever is connected.
  server.Edit([](sim::Hotel& hotel) {
    hotel.account = "night";
    hotel.nextSession = 42;
  });
  ASSERT_EQ(lockClientConnect(client.get(), kHost, tcpPort, "night", "night"), 0);
  // The changed name must not turn up in the later requests: the client sends back the lock it
  // found in its lookup, not the echoed one.
  EditEcho(2, [](auto& record) { record.mutable_lock()->set_name("as echoed"); });
  EXPECT_EQ(CheckIn(), 0);
  EXPECT_EQ(Conversation(),
            (Lines{Lookup(),
                   RecordChange("AddObjects",
                                "id: 0 createSessionId: 42 seqId: 0 makeCardTime: T"
                                " recycleCardTime: 0 expirationTime: T " +
                                    people +
                                    " type: 1 status: 0 isReportlost: false substitute: 0 ext0: 0"
                                    " ext1: 0 ext2: 0 ext3: 0 ext4: 0 ext5: 0 ext6: 0 ext7: 0"
                                    " ext8: 0 ext9: 0 ext10: 0 ext11: 0 isBatchMode: false"
                                    " lock { " +
                                    lock + " }"),
                   RecordUpdate(1), LockUpdate(" state: 1")}));
}

TEST_P(Operations, CheckInMakesTheCardFromTheEcho) {
  EditEcho(2, [](auto& record) {
    record.set_type(6);
    record.set_substitute(8);
    record.mutable_lock()->set_seqid(37);
  });
  const int64_t before = NowMs();
  // Behind the three room numbers come the card's flag, the unit of validity and its count, here 7
  // and three days.
  const int info[6] = {2, 3, 17, 7, KEYVANE_DAYS, 3};
  ASSERT_EQ(CheckIn(info), 0);
  EXPECT_EQ(host.calls, Lines{"write"});
  EXPECT_EQ(host.accessCode, family.accessCode);

  const auto record = Estate().records.at(0);
  EXPECT_TRUE(record.isreportlost());
  // Allows 50 ms on either side between the two readings of the clock.
  EXPECT_THAT(record.makecardtime(),
              testing::AllOf(testing::Ge(before - 50), testing::Le(NowMs() + 50)));
  // The expected end is three times 24 hours later, moved to the family's check-out hour in local
  // time with minutes and seconds at 0. The milliseconds of the start are kept, so they are added
  // again after mktime.
  const std::time_t threeDaysOn = record.makecardtime() / 1000 + 3L * 24 * 3600;
  std::tm end = *std::localtime(&threeDaysOn);
  end.tm_hour = family.checkOutHour;
  end.tm_min = end.tm_sec = 0;
  EXPECT_EQ(record.expirationtime(), std::mktime(&end) * 1000 + record.makecardtime() % 1000);

  CardRecord card{};
  card.systemCode = doors ? 0x1234 : 0x5678;
  card.kind = 6;
  // 37 is 100101 in binary, and its lower five bits are 00101, room 5. Cabinet cards have no
  // packed address.
  card.roomAddress = doors ? 0b010'0011'00101 : 0;  // room 37 is cut to five bits
  card.stamp = doors ? CardStamp{2009, 7, 14, 9, 0, 30} : CardStamp{2025, 7, 14, 9, 30, 15};
  card.substitute = 8;
  card.validityUnit = doors ? KEYVANE_DAYS : 0;
  card.validityCount = doors ? 3 : 0;
  card.flag = 7;
  card.expiry = {end.tm_year + 1900, end.tm_mon + 1, end.tm_mday, family.checkOutHour, 0};
  // For cabinets these fields carry the numbers themselves, so the echoed 37 appears uncut.
  card.addressBits = doors ? CardAddressBits{3, 4, 5} : CardAddressBits{2, 3, 37};
  EXPECT_EQ(Words(host.card), Words(card));
}

TEST_P(Operations, CheckInWritesNoCardWithoutALockOrAnEcho) {
  // No lock has these numbers, so the check-in ends at the lookup; the extreme values must also
  // survive being sent.
  const int nowhere[6] = {INT_MIN, INT_MAX, 18, 0, KEYVANE_DAYS, 3};
  EXPECT_EQ(CheckIn(nowhere), -106);
  ConfirmTwice(2);
  EXPECT_EQ(CheckIn(), -106);
  EXPECT_EQ(Requests().size(), 3U);
  EXPECT_TRUE(host.calls.empty());
}

TEST_P(Operations, OnlyDoorsNeedSoundBitWidths) {
  for (const auto width :
       {&sim::Estate::buildingBits, &sim::Estate::floorBits, &sim::Estate::roomBits}) {
    // The server keeps each change, so the order matters: 31 comes last and leaves a sound width
    // behind when the next one is tried. Each width is judged by itself, not by the sum of the
    // three.
    for (const int bits : {-1, 32, 0, 31}) {
      server.Edit([&](sim::Hotel& hotel) { hotel.*family.estate.*width = bits; });
      host.calls.clear();
      const bool sound = !doors || bits == 0 || bits == 31;
      EXPECT_EQ(CheckIn(), sound ? 0 : -1) << bits;
      EXPECT_EQ(host.calls.size(), sound ? 1U : 0U) << bits;
    }
  }
}

TEST_P(Operations, TheLockDriverSelectsTheStampFormat) {
  constexpr uint32_t kNone = 0;
  // The same stamp packs in two ways. The first keeps four bits of the year (2025 becomes 9), no
  // minutes, and six bits for 47 seconds. The second keeps year 25 and minute 30, but only five
  // bits of the seconds, so 47 becomes 15.
  const std::pair<int, uint32_t> cases[] = {{0, doors ? 0x12EE482F : 0x32EE4BCF},
                                            {1, doors ? 0x32EE4BCF : kNone},
                                            {2, doors ? 0x32EE4BCF : kNone},
                                            {3, kNone},
                                            {-1, kNone}};
  for (const auto& [driver, packed] : cases) {
    SCOPED_TRACE(driver);
    server.Edit([&, driver = driver](sim::Hotel& hotel) {
      if (doors) hotel.configuration.set_driverdoorlock(driver);
      if (!doors) hotel.configuration.set_drivercabinetlock(driver);
    });
    host.card = GuestRecord();
    host.card.stamp = {2025, 7, 14, 9, 30, 47};
    host.card.flag = 7;
    host.calls.clear();
    std::array<uint32_t, 3> out{};
    if (packed != kNone) {
      EXPECT_EQ(Read(out.data()), 0);
      EXPECT_EQ(out, (std::array<uint32_t, 3>{1, packed, 7}));
      EXPECT_EQ(host.accessCode, family.accessCode);
      EXPECT_EQ(Read(nullptr), 0);
    } else {
      EXPECT_EQ(Read(out.data()), -1);
      EXPECT_THAT(out, testing::Each(0U));
      EXPECT_EQ(CheckOut(nullptr), -1);
      EXPECT_EQ(CheckIn(), -1);
      // The read and the check-out both get as far as reading the card, then fail on its stamp.
      // The check-in fails before it writes one.
      EXPECT_EQ(host.calls, (Lines{"read", "read"}));
    }
  }
}

TEST_P(Operations, CheckOutByCardSendsTheseRequests) {
  HaveAGuest();
  // A foreign session number in the record shows that the client puts its own, 42, into the
  // update.
  server.Edit([&](sim::Hotel& hotel) { (hotel.*family.estate).records[0].set_createsessionid(7); });
  const int64_t before = NowMs();
  EXPECT_EQ(CheckOut(nullptr), 0);
  EXPECT_EQ(Conversation(), (Lines{RecordQuery("id: -1 seqId: " + stamp + " type: 1"),
                                   RecordUpdate(3), LockUpdate(" state: 0 numOfMates: 1")}));
  // The card is cleared between the query and the record update, so a failed clear leaves the
  // record open.
  EXPECT_EQ(host.calls, (Lines{"read", "clear"}));
  EXPECT_EQ(host.accessCode, family.accessCode);
  EXPECT_GE(Estate().records[0].recyclecardtime(), before - 50);
}

TEST_P(Operations, CheckOutByRoomSendsTheseRequests) {
  HaveAGuest();
  EXPECT_EQ(CheckOut(kRoom), 0);
  EXPECT_EQ(Conversation(),
            (Lines{Lookup(), RecordQuery("id: -1 type: 1 status: 1 lock { " + lock + " state: 1 }"),
                   RecordUpdate(2), LockUpdate(" state: 0")}));
  // The query asks for status 1, and the guest's record now has status 2.
  EXPECT_EQ(CheckOut(kRoom), -106) << "no record is open any more";
  EXPECT_TRUE(host.calls.empty());
}

TEST_P(Operations, CheckOutOfAWholeRoomSendsTheseRequests) {
  HaveAGuest();
  // The number of room mates comes from the lookup and has to go back unchanged in both updates.
  server.Edit([&](sim::Hotel& hotel) { (hotel.*family.estate).locks[0].set_numofmates(2); });
  EXPECT_EQ(CheckOut(kWholeRoom), 0);
  EXPECT_EQ(Conversation(),
            (Lines{Lookup(),
                   RecordChange("UpdateObjects",
                                "id: -1 createSessionId: 42 recycleCardTime: T type: 1 status: 2"
                                " lock { " +
                                    lock + " state: 1 numOfMates: 2 }"),
                   LockUpdate(" state: 0 numOfMates: 2")}));
  EXPECT_TRUE(host.calls.empty());
}

TEST_P(Operations, TheRoomKeepsItsStateUntilTheLastRoomMateLeaves) {
  for (int guests = 0; guests < 3; ++guests) HaveAGuest();
  // A value the client never sets itself, so that keeping the state can be told from writing 1
  // again.
  server.Edit([&](sim::Hotel& hotel) { (hotel.*family.estate).locks[0].set_state(5); });
  const auto statuses = [&] {
    const sim::Estate estate = Estate();
    return std::array{estate.records[0].status(), estate.records[1].status(),
                      estate.records[2].status(), estate.locks[0].state()};
  };
  // A check-out by room takes the oldest open record. The card in the host is that of the last
  // check-in, so the check-out by card closes the third.
  EXPECT_EQ(CheckOut(kRoom), 0);
  EXPECT_EQ(statuses(), (std::array{2, 1, 1, 5}));
  EXPECT_EQ(CheckOut(nullptr), 0);
  EXPECT_EQ(statuses(), (std::array{2, 1, 3, 5}));
  EXPECT_EQ(CheckOut(kRoom), 0);
  EXPECT_EQ(statuses(), (std::array{2, 2, 3, 0}));
}

TEST_P(Operations, WithoutAnEchoedLockOnlyTheCheckOutByRoomGoesOn) {
  HaveAGuest();
  // Request 2 is the record update, after the configuration and the query. A check-out by card
  // learns its lock only from the echo of that update, so it cannot go on to the lock.
  EditEcho(2, [](auto& record) { record.clear_lock(); });
  EXPECT_EQ(CheckOut(nullptr), -106);
  EXPECT_EQ(Requests().size(), 3U);

  HaveAGuest();
  ConfirmTwice(2);
  EXPECT_EQ(CheckOut(nullptr), -106);
  EXPECT_EQ(Requests().size(), 3U);
  EXPECT_EQ(Estate().locks[0].state(), 1);

  HaveAGuest();
  // By room, the lookup comes first and moves the record update to request 3. It also supplies the
  // lock, so the echo is not needed.
  ConfirmTwice(3);
  EXPECT_EQ(CheckOut(kRoom), 0);
  EXPECT_EQ(Estate().locks[0].state(), 0);
}

TEST_P(Operations, EventsAboutOtherLocksCannotEndALockUpdateAlone) {
  // A result of 0 shows that the wait was over before the refusal.
  const std::pair<const char*, int> cases[] = {{"AAR", -106}, {"AAAR", -106}, {"AACR", 0},
                                               {"CAR", 0},    {"AAOR", 0},    {"OAR", 0},
                                               {"AABR", 0},   {"OOR", 0}};
  // Pairs each way of checking out with the number of its lock update. Only the check-out by room
  // sends both a lookup and a record query, which makes it 4 instead of 3.
  const std::pair<const int*, size_t> checkOuts[] = {{nullptr, 3}, {kRoom, 4}, {kWholeRoom, 3}};
  for (const auto& [letters, result] : cases) {
    SCOPED_TRACE(letters);
    for (const auto& [info, request] : checkOuts) {
      AnswerLockUpdate(4, letters);
      EXPECT_EQ(CheckIn(), result);
      AnswerLockUpdate(request, letters);
      EXPECT_EQ(CheckOut(info), result);
    }
  }
  // With two foreign events and nothing more, the wait runs into its time-out instead of
  // succeeding.
  AnswerLockUpdate(4, "AA");
  EXPECT_EQ(CheckIn(), -105);
}

TEST_P(Operations, ACardProblemGivesItsCodeAndStopsTheConversation) {
  HaveAGuest();
  // The operation runs while the arguments are evaluated, so the requests counted inside are its
  // own. The Behave at the end restarts the log for the next one.
  const auto expect = [&](int result, int expected, size_t requests) {
    EXPECT_EQ(result, expected);
    EXPECT_EQ(Requests().size(), requests) << expected;
    server.Behave({});
  };
  host.failing = "write";
  // By then the configuration, the lookup and the new record have been sent, but no update that
  // would confirm the record.
  expect(CheckIn(), -107, 3);
  host.failing = "read";
  expect(Read(nullptr), -108, 1);
  expect(CheckOut(nullptr), -108, 1);
  host.failing = "clear";
  expect(CheckOut(nullptr), -109, 2);

  host.failing = "";
  // With another day the stamp matches no record. The query must come before the clear, or an
  // unknown card would be lost.
  host.card.stamp.day = 1;
  expect(CheckOut(nullptr), -106, 2);
  EXPECT_EQ(host.card.kind, 1) << "a card that the server does not know was cleared";
  host.card.kind = 2;
  // A card of another kind is turned away right after the read, before the server is asked about
  // it.
  expect(CheckOut(nullptr), -110, 1);
}

TEST_P(Operations, ANullCallbackCountsAsFailing) {
  HaveAGuest();
  // The callbacks are passed in the order clear, read, write. The check-out can still read the
  // guest's card here and fails only at the clear.
  client.reset(lockClientInit(nullptr, HostCard::Read, nullptr));
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(CheckIn(), -107);
  EXPECT_EQ(CheckOut(nullptr), -109);
  client.reset(lockClientInit(nullptr, nullptr, nullptr));
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(Read(nullptr), -108);
}

// The order must match the names in NameOf, which uses these values as indices.
enum Operation { kRead, kCheckIn, kByCard, kByRoom, kWholeRoomOut, kDump };

// One request of one operation, and the card callbacks that come before it.
struct Step {
  Operation operation;
  size_t request;
  Lines calls;
};

std::vector<Step> EveryStep() {
  // These steps are written out because their callbacks differ; the loop below adds the steps that
  // come before any callback. A check-in writes its card after request 2, so requests 0 to 2 are
  // in the loop and 3 and 4 are here.
  std::vector<Step> steps{{kRead, 0, {}},
                          {kCheckIn, 3, {"write"}},
                          {kCheckIn, 4, {"write"}},
                          {kByCard, 0, {}},
                          {kByCard, 1, {"read"}},
                          {kByCard, 2, {"read", "clear"}},
                          {kByCard, 3, {"read", "clear"}}};
  for (const auto& [operation, requests] :
       {std::pair{kCheckIn, 3U}, {kByRoom, 5}, {kWholeRoomOut, 4}, {kDump, 7}}) {
    for (size_t request = 0; request < requests; ++request)
      steps.push_back({operation, request, {}});
  }
  return steps;
}

// A lost connection takes three seconds to show, so each step is a test of its own.
class Interruption : public FamilyFixture, public testing::WithParamInterface<Step> {
 protected:
  Interruption() : FamilyFixture(kDoors) {}

  int Run() {
    switch (GetParam().operation) {
      case kRead:
        return Read(nullptr);
      case kCheckIn:
        return CheckIn();
      case kByCard:
        return CheckOut(nullptr);
      case kByRoom:
        return CheckOut(kRoom);
      case kWholeRoomOut:
        return CheckOut(kWholeRoom);
      default:
        return lockClientDoDumpRoomAddress(client.get(), dumpPath.c_str(), 11);
    }
  }
};

std::string NameOf(const testing::TestParamInfo<Step>& each) {
  const Lines names{"Read", "CheckIn", "ByCard", "ByRoom", "WholeRoom", "Dump"};
  return names[each.param.operation] + std::to_string(each.param.request);
}

INSTANTIATE_TEST_SUITE_P(, Interruption, testing::ValuesIn(EveryStep()), NameOf);

TEST_P(Interruption, GivesItsCodeAndStopsTheConversation) {
  const size_t request = GetParam().request;
  // The refusal comes first because the connection outlives it. After the hang-up, the check-in in
  // HaveAGuest would have no connection to use.
  for (const int code : {-106, -105}) {
    HaveAGuest();
    server.Behave(code == -106 ? sim::ServerBehaviour{.refuseAt = request}
                               : sim::ServerBehaviour{.hangUpAt = request});
    EXPECT_EQ(Run(), code);
    // The interrupted request must be the last one sent.
    EXPECT_EQ(Requests().size(), request + 1);
    EXPECT_EQ(host.calls, GetParam().calls);
    // A dump writes its file only after the last page, so an interrupted one leaves none.
    EXPECT_EQ(Dumped(), "no file");
  }
}

}  // namespace
