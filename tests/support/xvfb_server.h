#pragma once
// A private X server (Xvfb) for the tests that need a desktop, on a
// display number that the server itself finds free. POSIX only.

#include <string>

#include "tests/support/background_program.h"

namespace zantor::testing {

class XvfbServer {
 public:
  /// Starts Xvfb and waits until it accepts connections; display() is
  /// empty when it could not be started.
  XvfbServer()
      // Xvfb writes the display number it chose to its standard output
      // once it is ready. Without -noreset it would reset when its last
      // client goes, and a client connecting then finds no display.
      : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24",
                 "-nolisten", "tcp", "-noreset"}) {
    if (!server_.line().empty()) display_ = ":" + server_.line();
  }

  /// The display name, ":N"; empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  BackgroundProgram server_;
  std::string display_;
};

}  // namespace zantor::testing
