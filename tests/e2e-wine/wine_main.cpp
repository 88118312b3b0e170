// The tests with the encoder under Wine run on the X server of the Wine
// session that the test script set up (DISPLAY): the encoder's windows
// must come up on the display that the watch looks at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (!std::getenv("DISPLAY") || !std::getenv("WINEPREFIX")) {
    std::cerr << "e2e_wine_tests: run inside the Wine session of "
                 "scripts/test-windows "
                 "(DISPLAY and WINEPREFIX)\n";
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The window's kept values and the logs of its Runs in a folder of the
  // tests' own, never the user's, and no Run asks this machine's logind to
  // keep it awake: the system bus is one that is not there.
  const zantor::testing::TempDir user_settings;
  zantor::ui::testing::UsePrivateUserSettings(user_settings.path());
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS",
           ("unix:path=" + user_settings.path() + "/no-bus").c_str(), 1);
  zantor::ui::Application application(
      argc, argv, zantor::ui::testing::ApplicationDialogs());
  return RUN_ALL_TESTS();
}
