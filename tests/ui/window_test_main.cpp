// The window tests run inside the program's own application object, so
// they see its error display at work.

#include <gtest/gtest.h>

#include <QtGlobal>

#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  // The build lists the cases with no display at hand.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  const zantor::testing::TempDir user_settings;
  zantor::ui::testing::UsePrivateUserSettings(user_settings.path());
  zantor::ui::Application application(
      argc, argv, zantor::ui::testing::ApplicationDialogs());
  return RUN_ALL_TESTS();
}
