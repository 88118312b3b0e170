// The tests with the encoder under Wine run on the X server of the Wine
// session that the test script set up (DISPLAY): the encoder's windows
// must come up on the display that the watch looks at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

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
  // tests' own, never the user's.
  const zantor::testing::TempDir user_settings;
  zantor::ui::testing::UsePrivateUserSettings(user_settings.path());
  zantor::ui::Application application(
      argc, argv, zantor::ui::testing::ApplicationDialogs());
  return RUN_ALL_TESTS();
}
