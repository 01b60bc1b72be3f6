// A small hotel for the demo. Prints the encoder's device and the server's TCP port, and runs until
// its standard input ends.
#include <ctime>
#include <iostream>
#include <limits>

#include "settings.h"
#include "sim/encoder.h"
#include "sim/lock_server.h"

namespace {

constexpr uint32_t kDemoAccessCode = 0x0BADC0DE;

// In format A, which the hotel's door locks use.
uint32_t StampOfThisHour() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  return static_cast<uint32_t>((local.tm_year + 1900) % 16 << 25 | (local.tm_mon + 1) << 21 |
                               local.tm_mday << 16 | local.tm_hour << 11);
}

}  // namespace

int main() try {
  sim::Hotel hotel(keyvane::kServiceAccount, kDemoAccessCode);
  hotel.doors.firstStamp = StampOfThisHour();
  for (const int floor : {1, 2}) {
    for (const int room : {1, 2}) {
      hotel.doors.AddLock(1, floor, room, std::to_string(100 * floor + room));
    }
  }
  // The widths that a dump works out for these rooms.
  hotel.doors.buildingBits = hotel.doors.floorBits = hotel.doors.roomBits = 2;

  const sim::LockServer server(hotel);
  sim::Encoder encoder{sim::Card(kDemoAccessCode)};
  encoder.Behave({.paced = true});
  std::cout << encoder.Cable().path << ' ' << server.Port() << std::endl;
  std::cin.ignore(std::numeric_limits<std::streamsize>::max());
} catch (const std::exception& error) {
  std::cerr << "simulated_hotel: " << error.what() << '\n';
  return 1;
}
