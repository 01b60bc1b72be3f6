#pragma once

#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <functional>
#include <thread>
#include <utility>

#include "sim/descriptor.h"

namespace sim {

// A thread that calls `onInput` each time `fd` is readable, until that returns false or the worker
// is destroyed.
class Worker {
 public:
  Worker(int fd, std::function<bool()> onInput)
      : thread([this, fd, onInput = std::move(onInput)] {
          for (;;) {
            std::array<pollfd, 2> events{{{stop, POLLIN, 0}, {fd, POLLIN, 0}}};
            if (poll(events.data(), events.size(), -1) < 0) continue;
            if (events[0].revents || !onInput()) return;
          }
        }) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { eventfd_write(stop, 1); }

 private:
  Descriptor stop{eventfd(0, EFD_CLOEXEC), "eventfd"};
  std::jthread thread;
};

}  // namespace sim
