// The end-to-end tests run on an X server and a session bus of their own,
// inside the program's own application object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "tests/support/session_bus.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "tests/support/xvfb_server.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  // Declared first: the server outlives the application's connection.
  zantor::testing::XvfbServer server;
  if (server.display().empty()) {
    std::cerr << "e2e_tests: Xvfb did not start\n";
    return 1;
  }
  ::setenv("DISPLAY", server.display().c_str(), 1);
  // A session bus of its own, for the desktop notification; set before the
  // application connects to any bus.
  zantor::testing::SessionBus bus;
  if (bus.address().empty()) {
    std::cerr << "e2e_tests: dbus-daemon did not start\n";
    return 1;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  // The system bus too, which has no logind: a Run asks nothing of this
  // machine's power management, and the tests that want logind start a
  // stand-in of their own.
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const zantor::testing::TempDir user_settings;
  zantor::ui::testing::UsePrivateUserSettings(user_settings.path());
  // The Runs' logs go to a folder of the tests' own.
  const zantor::testing::TempDir user_data;
  ::setenv("XDG_DATA_HOME", user_data.path().c_str(), 1);
  zantor::ui::Application application(
      argc, argv, zantor::ui::testing::ApplicationDialogs());
  return RUN_ALL_TESTS();
}
