#pragma once
// A look at an X server's desktop as a window manager has it: the mapped
// top-level windows, and a request to close one. Kept apart from Qt, whose
// headers do not mix with Xlib's macros.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zantor::ui::testing {

struct TopLevel {
  uint64_t id = 0;  ///< the X window
  std::string title;
  int width = 0;
  int height = 0;
};

class XDesktop {
 public:
  /// Connects to `display` (":N"); ok() tells whether that worked.
  explicit XDesktop(const std::string& display);
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool ok() const;
  /// The mapped top-level windows with their titles and sizes; empty when
  /// the server cannot be asked.
  std::vector<TopLevel> VisibleTopLevels();
  /// Asks `window` to close, as a window manager's close box does.
  void Close(uint64_t window);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace zantor::ui::testing
