// bench encoder LABEL LIMIT | bench server | bench dump
// Measures a figure beside its floor, and prints them as rows of a Markdown table.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "keyvane.h"
#include "settings.h"
#include "sim/encoder.h"
#include "sim/lock_server.h"
#include "tests/support/host.h"

namespace {

using keyvane::kServiceAccount;
using sim::kLoopback;

constexpr uint32_t kAccessCode = 1;
constexpr int kStay[6] = {0, 0, 0, 0, KEYVANE_DAYS, 3};

void Must(bool succeeded) {
  if (!succeeded) throw std::runtime_error("a measured call failed");
}

sim::Hotel HotelOf(int rooms) {
  constexpr int kRoomsPerFloor = 50;
  constexpr int kFloorsPerBuilding = 50;
  sim::Hotel hotel(kServiceAccount, kAccessCode);
  for (int n = 0; n < rooms; ++n) {
    const int floor = n / kRoomsPerFloor;
    hotel.doors.AddLock(floor / kFloorsPerBuilding, floor % kFloorsPerBuilding, n % kRoomsPerFloor,
                        "Room " + std::to_string(n));
  }
  return hotel;
}

// Each action's median time in milliseconds. They take turns, so that noise falls on all alike.
std::vector<double> Medians(size_t rounds, const std::vector<std::function<void()>>& actions) {
  std::vector<std::vector<double>> times(actions.size());
  for (size_t turn = 0; turn < rounds * actions.size(); ++turn) {
    const auto start = std::chrono::steady_clock::now();
    actions[turn % actions.size()]();
    const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
    times[turn % actions.size()].push_back(time.count());
  }
  std::vector<double> medians;
  for (auto& each : times) {
    std::ranges::sort(each);
    medians.push_back(each[rounds / 2]);
  }
  return medians;
}

void PrintRow(const std::string& what, double measured, double floor, double limit) {
  std::printf("| %s | %.4g ms | %.4g ms | %.2f × | %.2f × | %s |\n", what.c_str(), measured, floor,
              measured / floor, limit, measured <= floor * limit ? "met" : "MISSED");
}

void MeasureEncoder(const std::string& label, double limit) {
  const sim::LockServer server(HotelOf(1));
  sim::Encoder encoder{sim::Card(kAccessCode)};
  const std::string port = HostPath(encoder.Cable().path);
  const auto checkIn = [&] {
    encoder.Behave({.paced = true});
    Must(GuestCheckIn(port.c_str(), 0, kLoopback, server.Port(), "Ada", kStay) == 0);
  };
  const double measured = Medians(21, {checkIn})[0];

  constexpr double kByteMs = 10 * 1000.0 / 9600;
  constexpr double kEndOfReplyMs = 20;
  double floor = 0;
  for (const auto& bytes : encoder.Received()) floor += kByteMs * static_cast<double>(bytes.size());
  for (const auto& bytes : encoder.Sent()) {
    floor += kByteMs * static_cast<double>(bytes.size()) + kEndOfReplyMs;
  }
  PrintRow("`GuestCheckIn` at 9600 baud, " + label, measured, floor, limit);
}

// One send for each request, and no parsing: each is answered by two frames.
void Replay(int socket, const std::vector<std::string>& requests) {
  std::array<char, 1024> piece;
  std::string input;
  for (const std::string& request : requests) {
    Must(sim::SendAll(socket, request));
    for (int frames = 0; frames < 2;) {
      const ssize_t count = recv(socket, piece.data(), piece.size(), 0);
      Must(count > 0);
      input.append(piece.data(), static_cast<size_t>(count));
      while (sim::TakeFrame(input)) ++frames;
    }
  }
}

void MeasureServer() {
  const sim::LockServer server(HotelOf(1));
  const auto instant = [](const char*, int, uint32_t, CardRecord*) { return 0; };
  const std::unique_ptr<LockClient, decltype(&lockClientFree)> client(
      lockClientInit(nullptr, nullptr, instant), lockClientFree);
  Must(lockClientConnect(client.get(), kLoopback, server.Port(), kServiceAccount,
                         kServiceAccount) == 0);
  const auto checkIn = [&] {
    Must(lockClientDoCheckIn4Doorlock(client.get(), "", 0, "Ada", kStay) == 0);
  };

  checkIn();
  std::vector<std::string> requests;
  for (const auto& request : server.Received()) requests.push_back(sim::Framed(request));
  requests.erase(requests.begin());  // the Connect
  const sim::Descriptor bare = sim::ConnectToLoopback(server.Port());
  const auto times = Medians(2001, {checkIn, [&] { Replay(bare, requests); }});
  PrintRow("A check-in's five exchanges, against a bare socket", times[0], times[1], 2);
}

// In a process of its own, so that its memory does not count as the library's.
class RemoteServer {
 public:
  explicit RemoteServer(int rooms) {
    const sim::Listener parent;
    if ((pid = sim::Checked(fork(), "fork")) == 0) {
      const sim::LockServer server(HotelOf(rooms));
      port = server.Port();
      const sim::Descriptor toParent = sim::ConnectToLoopback(parent.port);
      sim::SendAll(toParent, {reinterpret_cast<const char*>(&port), sizeof port});
      sim::ReceiveAll(toParent, &port, 1);  // ends if the parent dies
      _exit(0);
    }
    lifeline = parent.Accept();
    Must(sim::ReceiveAll(lifeline, &port, sizeof port));
  }

  ~RemoteServer() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  int port = 0;

 private:
  pid_t pid = 0;
  sim::Descriptor lifeline;
};

void MeasureDump() {
  // A file each, or the small dump would pay for truncating the large one.
  const std::string stem =
      std::filesystem::temp_directory_path() / ("keyvane-" + std::to_string(getpid()));
  const std::string largeFile = stem + "-large";
  const std::string smallFile = stem + "-small";
  const RemoteServer large(100'000);
  const RemoteServer small(10'000);
  const auto dumpOf = [](const RemoteServer& server, const std::string& file) {
    return [&] {
      Must(DumpServerDataToFile(kLoopback, server.port, file.c_str(), KEYVANE_DUMP_ROOMS) == 0);
    };
  };
  const auto times = Medians(11, {dumpOf(large, largeFile), dumpOf(small, smallFile)});
  std::filesystem::remove(largeFile);
  std::filesystem::remove(smallFile);
  PrintRow("The dump of 100,000 rooms, against 10,000", times[0], times[1], 15);

  constexpr double kLimitMiB = 100;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak = static_cast<double>(usage.ru_maxrss) / 1024;
  std::printf("| The dumping process's peak memory | %.0f MiB | | | %.0f MiB | %s |\n", peak,
              kLimitMiB, peak <= kLimitMiB ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) try {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.at(0) == "encoder") MeasureEncoder(arguments.at(1), std::stod(arguments.at(2)));
  if (arguments.at(0) == "server") MeasureServer();
  if (arguments.at(0) == "dump") MeasureDump();
} catch (const std::exception& error) {
  std::fprintf(stderr, "bench: %s\n", error.what());
  return 1;
}
