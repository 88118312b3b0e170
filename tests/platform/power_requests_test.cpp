// The power requests on Linux, against a stand-in for logind on a private
// bus: the lock is logind's file descriptor and lasts as long as it lives,
// what logind allows is what is offered, and without logind every request
// fails with a message that says what could not be done.
#ifndef _WIN32

#include "platform/power_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "tests/support/background_program.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The calls the stand-in recorded once it has recorded `count` of them (it
// records a lock's release when it sees it), or after five seconds.
std::vector<std::string> Calls(const std::string& path, size_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Lines(path).size() < count &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Lines(path);
}

class PowerRequestsTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().empty()) << "no dbus-daemon";
  }
  // The stand-in, answering CanSuspend and CanPowerOff as given.
  std::unique_ptr<testing::BackgroundProgram> Logind(
      const char* can_suspend = "yes", const char* can_power_off = "yes") {
    auto service = std::make_unique<testing::BackgroundProgram>(
        std::vector<std::string>{ZANTOR_LOGIND_SERVICE, bus.address(), calls,
                                 can_suspend, can_power_off});
    EXPECT_EQ(service->line(), "ready");
    return service;
  }

  testing::SessionBus bus;
  const std::string calls = dir / "calls";
};

TEST_F(PowerRequestsTest, TheLockIsLogindsAndLastsAsLongAsItLives) {
  auto logind = Logind();
  std::unique_ptr<PowerRequests> power = MakeSystemPowerRequests(bus.address());
  std::unique_ptr<AwakeLock> lock = power->KeepAwake("a batch of 3 jobs");
  ASSERT_NE(lock, nullptr);
  // Held: the stand-in has seen the call and no release.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_THAT(Lines(calls),
              ElementsAre("Inhibit\tsleep:idle\tzantor\ta batch of 3 "
                          "jobs\tblock"));
  lock.reset();
  EXPECT_THAT(Calls(calls, 2),
              ElementsAre(::testing::StartsWith("Inhibit"), "released"));
}

TEST_F(PowerRequestsTest, AProgramStartedWhileTheLockIsHeldDoesNotHoldIt) {
  auto logind = Logind();
  std::unique_ptr<PowerRequests> power = MakeSystemPowerRequests(bus.address());
  std::unique_ptr<AwakeLock> lock = power->KeepAwake("a batch");
  // An encoder, and the server it may leave behind, outlive the Run.
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  const Launcher::ProcessId encoder = launcher->Start("/bin/sleep 30");
  lock.reset();
  EXPECT_THAT(Calls(calls, 2),
              ElementsAre(::testing::StartsWith("Inhibit"), "released"));
  EXPECT_TRUE(launcher->IsRunning(encoder));
  launcher->End(encoder);
}

TEST_F(PowerRequestsTest, OffersWhatLogindAllowsAndAsksWithoutAPassword) {
  struct Case {
    const char* can_suspend;
    const char* can_power_off;
    bool suspend;
    bool power_off;
  };
  const Case cases[] = {
      {"yes", "yes", true, true},
      {"no", "yes", false, true},
      // A password would be asked of a machine nobody watches.
      {"challenge", "na", false, false},
  };
  for (const Case& c : cases) {
    auto logind = Logind(c.can_suspend, c.can_power_off);
    std::unique_ptr<PowerRequests> power =
        MakeSystemPowerRequests(bus.address());
    EXPECT_EQ(power->CanSuspend(), c.suspend) << c.can_suspend;
    EXPECT_EQ(power->CanPowerOff(), c.power_off) << c.can_power_off;
  }
  auto logind = Logind();
  std::unique_ptr<PowerRequests> power = MakeSystemPowerRequests(bus.address());
  std::remove(calls.c_str());
  power->Suspend();
  power->PowerOff();
  EXPECT_THAT(Calls(calls, 2),
              ElementsAre("Suspend\tFalse", "PowerOff\tFalse"));
}

TEST_F(PowerRequestsTest, WithoutLogindEveryRequestSaysWhatFailed) {
  struct Case {
    std::string bus;
  };
  // A bus without the service, and no bus at all.
  const Case cases[] = {{bus.address()}, {"unix:path=" + (dir / "no-bus")}};
  for (const Case& c : cases) {
    std::unique_ptr<PowerRequests> power = MakeSystemPowerRequests(c.bus);
    EXPECT_FALSE(power->CanSuspend());
    EXPECT_FALSE(power->CanPowerOff());
    try {
      power->KeepAwake("why");
      ADD_FAILURE() << c.bus << ": no error";
    } catch (const EPowerError& error) {
      EXPECT_THAT(error.what(), HasSubstr("Could not keep the system awake"));
    }
    EXPECT_THROW(power->Suspend(), EPowerError);
    EXPECT_THROW(power->PowerOff(), EPowerError);
  }
}

}  // namespace
}  // namespace zantor

#endif  // _WIN32
