/*
 * Checks the text file of room addresses that a client builds from the server's buildings, floors
 * and locks. A dump queries the configuration, then pages through the three levels, picks a bit
 * width for each level, and packs the three numbers into one signed 32-bit address. The file is
 * opened only after all addresses are known to fit. The tests replace the simulated hotel's doors
 * through HaveRooms, dump, and compare the file with the expected lines.
 */
#include <climits>

#include "tests/support/desk_fixture.h"

namespace {

const std::string kHeader = "order\tname\taddress\r\n";

class Dump : public SessionFixture {
 protected:
  int DumpTo(const std::string& path) {
    return lockClientDoDumpRoomAddress(client.get(), path.c_str(), 11);
  }

  void HaveRooms(const std::vector<std::array<int, 3>>& rooms) {
    server.Edit([&](sim::Hotel& hotel) {
      hotel.doors = {};
      for (const auto& [building, floor, room] : rooms) {
        hotel.doors.AddLock(building, floor, room, std::to_string(room).insert(0, 1, 'r'));
      }
    });
  }
};

TEST_F(Dump, EachLevelIsJustWideEnoughToHaveNoWildcard) {
  // All ones in a level would be a wildcard, so the largest number must stay below that. Rooms up
  // to 20 take 5 bits and floors up to 5 take 3, hence 1 * 256 + 5 * 32 + 20 = 436. Room 7 needs 4
  // bits, since it would be all ones in 3. Negative numbers are cut to two bits each: 10 01 00 is
  // 36. The last address uses all 32 bits and so prints as negative.
  const std::pair<std::vector<std::array<int, 3>>, std::string> cases[] = {
      {{{1, 5, 20}, {3, 2, 12}}, "0\tr20\t436\r\n1\tr12\t844\r\n"},
      {{{1, 2, 2}}, "0\tr2\t26\r\n"},
      {{{1, 3, 7}}, "0\tr7\t183\r\n"},
      {{{-2, -3, -4}}, "0\tr-4\t36\r\n"},
      {{{2, 0, (1 << 28) - 2}}, "0\tr268435454\t-1879048194\r\n"},
      {{}, ""},
  };
  for (const auto& [rooms, lines] : cases) {
    HaveRooms(rooms);
    EXPECT_EQ(DumpTo(dumpPath), 0);
    EXPECT_EQ(Dumped(), kHeader + lines);
  }
}

TEST_F(Dump, ALockNeedsNeitherNameNorOwner) {
  server.Edit([](sim::Hotel& hotel) {
    hotel.doors.locks[0].clear_name();
    hotel.doors.locks[0].clear_owner();
  });
  EXPECT_EQ(DumpTo(dumpPath), 0);
  // Without an owner the floor and building count as 0, which leaves the room number 17.
  EXPECT_EQ(Dumped(), kHeader + "0\t\t17\r\n");
}

TEST_F(Dump, PagesUntilAPageBringsNothing) {
  std::vector<std::array<int, 3>> rooms(801);
  for (int number = 0; auto& room : rooms) room = {0, 0, number++};
  HaveRooms(rooms);
  // The first page of locks comes in two replies.
  server.Behave(
      {.editReplies = {{5, [](Replies& replies) {
                          // Both replies start as the full page of 800. The first then keeps locks
                          // 0 to 299 and the second 300 to 799, so the client must join them
                          // before it moves its offset.
                          replies.insert(replies.begin(), replies[0]);
                          const auto locks = [&](size_t n) {
                            return replies[n].mutable_lockdoorlockresponse()->mutable_locks();
                          };
                          locks(0)->DeleteSubrange(300, 500);
                          locks(1)->DeleteSubrange(0, 300);
                        }}}});
  EXPECT_EQ(DumpTo(dumpPath), 0);

  std::string text = kHeader;
  for (int n = 0; n < 801; ++n) {
    text += (std::ostringstream() << n << "\tr" << n << '\t' << n << "\r\n").str();
  }
  EXPECT_EQ(Dumped(), text);
  const auto page = [](const std::string& level, int offset) {
    return "id: 42 dir: C2S type: GetObjects cot: Act " + level +
           "DoorLockRequest { withConditions: false offset: " + std::to_string(offset) +
           " limit: 800 }";
  };
  // The offset grows by the number of objects received, not by the limit: after 800 locks and then
  // 1, the last query asks from 801 and gets none.
  EXPECT_THAT(Requests(),
              testing::ElementsAre(testing::HasSubstr("mainCfgRequest"), page("building", 0),
                                   page("building", 1), page("floor", 0), page("floor", 1),
                                   page("lock", 0), page("lock", 800), page("lock", 801)));
}

TEST_F(Dump, AddressesWiderThan32BitsLeaveTheOldFileAlone) {
  std::ofstream(dumpFile) << "old";
  // Room 2^28 - 1 is all ones in 28 bits and so needs 29. With two bits each for building and
  // floor that makes 33.
  for (const int room : {(1 << 28) - 1, INT_MAX}) {
    HaveRooms({{1, 1, room}});
    EXPECT_EQ(DumpTo(dumpPath), -1);
    EXPECT_EQ(Dumped(), "old");
  }
}

TEST_F(Dump, AFileThatCannotBeOpenedOrWrittenFails) {
  EXPECT_EQ(DumpTo(HostPath(dumpFile + "/no/such/folder")), -1);
  // A short text fails only when the buffer is flushed, so that result must be checked as well as
  // each write.
  EXPECT_EQ(DumpTo(HostPath("/dev/full")), -1) << "less than one buffer";
  HaveRooms(std::vector<std::array<int, 3>>(1000));
  EXPECT_EQ(DumpTo(HostPath("/dev/full")), -1) << "more than one buffer";
}

TEST_F(Dump, OtherKindsSucceedAndWriteNothing) {
  // The two exports number their kinds differently: rooms are 11 here but 3 in
  // DumpServerDataToFile, so each call gets the other's number.
  EXPECT_EQ(lockClientDoDumpRoomAddress(client.get(), dumpPath.c_str(), 3), 0);
  EXPECT_EQ(Requests().size(), 1U);
  EXPECT_EQ(DumpServerDataToFile(kHost, tcpPort, dumpPath.c_str(), 11), 0);
  EXPECT_EQ(Requests().size(), 2U);
  EXPECT_EQ(Dumped(), "no file");
}

}  // namespace
