#pragma once
// A private D-Bus session bus (dbus-daemon) for the tests that need one.
// POSIX only.

#include <string>

#include "tests/support/background_program.h"

namespace zantor::testing {

/// A session bus of its own: dbus-daemon, which prints its address once it
/// listens. address() is empty when it could not be started.
class SessionBus {
 public:
  SessionBus()
      : daemon_({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                 "--print-address=1"}) {}
  const std::string& address() const { return daemon_.line(); }

 private:
  BackgroundProgram daemon_;
};

}  // namespace zantor::testing
