// The end-to-end tests run on an X server of their own, inside the
// program's own application object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/xvfb_server.h"
#include "ui/application.h"

namespace zantor::e2e {

RecordingDialogs& ApplicationDialogs() {
  static RecordingDialogs dialogs;
  return dialogs;
}

}  // namespace zantor::e2e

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
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  zantor::ui::Application application(argc, argv,
                                      zantor::e2e::ApplicationDialogs());
  return RUN_ALL_TESTS();
}
