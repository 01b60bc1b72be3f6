// Makes one allocation after another fail: ours, protobuf's, NSPR's and the C library's.
#include <cstdlib>
#include <new>

#include "driver/exchange.h"
#include "tests/support/desk_fixture.h"

// The allocator is called while the sanitizers are still starting.
#define UNSANITIZED __attribute__((no_sanitize("address", "undefined")))

namespace {

// The thread's allocation with this number fails, counting from 1.
thread_local long gCountdown = 0;

UNSANITIZED bool Fails() { return gCountdown > 0 && --gCountdown == 0; }

}  // namespace

// These come before the sanitizer's own.
extern "C" {

void* __interceptor_malloc(size_t size);
void* __interceptor_calloc(size_t count, size_t size);
void* __interceptor_realloc(void* block, size_t size);

UNSANITIZED void* malloc(size_t size) noexcept {
  return Fails() ? nullptr : __interceptor_malloc(size);
}

UNSANITIZED void* calloc(size_t nmemb, size_t size) noexcept {
  return Fails() ? nullptr : __interceptor_calloc(nmemb, size);
}

UNSANITIZED void* realloc(void* ptr, size_t size) noexcept {
  return Fails() ? nullptr : __interceptor_realloc(ptr, size);
}

// protobuf makes a list's new element before it makes room for it, and loses it if that fails.
UNSANITIZED const char* __lsan_default_suppressions() { return "leak:RepeatedPtrFieldBase::Add"; }
}

void* operator new(size_t size, const std::nothrow_t& /*tag*/) noexcept { return malloc(size); }

void* operator new(size_t size) {
  if (void* block = malloc(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { free(block); }
void operator delete[](void* block, size_t /*size*/) noexcept { free(block); }

namespace {

class OutOfMemory : public DeskFixture {
 protected:
  // The call's result, or nothing if it has fewer allocations. A new thread makes it, so that
  // NSPR's adoption of the thread is among them.
  static std::optional<int> FailingAt(long allocation, const auto& call) {
    std::optional<int> result;
    std::thread([&] {
      gCountdown = allocation;
      result = call();
      if (std::exchange(gCountdown, 0) > 0) result.reset();
    }).join();
    return result;
  }
};

TEST_F(OutOfMemory, AnywhereInACheckInReleasesEverythingAndNeverFakesSuccess) {
  const auto checkIn = [&] {
    return GuestCheckIn(port, 0, kHost, tcpPort, "A name too long to fit inside a string", kRoom);
  };
  long failures = 0;
  for (long allocation = 1;; ++allocation) {
    SCOPED_TRACE(allocation);
    server.Edit([](sim::Hotel& hotel) { hotel = SmallHotel(); });
    InsertCard(kBlankCard);
    const auto result = FailingAt(allocation, checkIn);
    if (!result) break;

    failures += *result == -1;
    if (*result != -1) {
      EXPECT_EQ(*result, 0);
      EXPECT_EQ(CardContents(), "12 34 10 47 83 5E 72 97 03 04 05 00");
      EXPECT_EQ(server.State().doors.locks[0].state(), 1);
    }
    ASSERT_FALSE(watch.IsOpen());
    ASSERT_TRUE(Eventually([&] { return server.OpenConnections() == 0; }));
    ASSERT_EQ(keyvane::gExchangeState, keyvane::ExchangeState::kIdle);
    ASSERT_EQ(ReadCard(nullptr, 0, 0, nullptr), -1) << "would hang were the lock still held";
  }
  std::printf("%ld failed allocations ended the call with -1\n", failures);
  EXPECT_GT(failures, 50);
  EXPECT_EQ(checkIn(), 0);
}

TEST_F(OutOfMemory, PutsBackAChangedTimeOut) {
  long allocation = 1;
  while (const auto result =
             FailingAt(allocation++, [&] { return CheckCardWritable(port, 0, 0); })) {
    EXPECT_EQ(keyvane::gReplyTimeoutMs, 3000U);
  }
  EXPECT_GT(allocation, 3);
}

TEST_F(OutOfMemory, GivesAHostsOwnClientNullOrMinusOne) {
  const auto init = [] { return Client(lockClientInit({}, {}, {}), lockClientFree) != nullptr; };
  for (long allocation = 1; const auto made = FailingAt(allocation, init); ++allocation) {
    EXPECT_FALSE(*made) << allocation;
  }
  for (long allocation = 1; const auto result = FailingAt(allocation, [&] { return Connect(); });
       ++allocation) {
    EXPECT_EQ(*result, -1) << allocation;
  }
  EXPECT_EQ(Ping(), 0);
}

TEST_F(OutOfMemory, WhileWaitingOutAHangUpDoesNotCrash) {
  std::optional<int> result = -1;
  for (long allocation = 1; result; ++allocation) {
    ASSERT_EQ(*result, -1);
    server.Behave({});
    ASSERT_EQ(Connect(), 0);
    server.Behave({.hangUpAt = 0});
    result = FailingAt(allocation, [&] { return Ping(); });
  }
}

}  // namespace
