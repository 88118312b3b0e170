/*
 * Opens one connection to an X server and uses it to list the root window's children and to ask
 * one of them to close. The display pointer is set once in the constructor and stays null if the
 * server can't be reached; listing then gives an empty vector and closing does nothing. The id in
 * a listed entry is what the close request takes.
 */
#include "tests/ui/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zantor::ui::testing {

struct XDesktop::Connection {
  ::Display* display = nullptr;
};

XDesktop::XDesktop(const std::string& display)
    : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(display.c_str());
}

XDesktop::~XDesktop() {
  if (connection_->display) XCloseDisplay(connection_->display);
}

bool XDesktop::ok() const { return connection_->display != nullptr; }

namespace {

// Prefers the _NET_WM_NAME property and falls back to WM_NAME; a window with neither gives an
// empty string.
std::string Title(::Display* display, Window window) {
  std::string title;
  XTextProperty property;
  if (XGetTextProperty(display, window, &property,
                       XInternAtom(display, "_NET_WM_NAME", False)) &&
      property.value) {
    title.assign(reinterpret_cast<const char*>(property.value),
                 property.nitems);
    XFree(property.value);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

}  // namespace

std::vector<TopLevel> XDesktop::VisibleTopLevels() {
  std::vector<TopLevel> found;
  ::Display* display = connection_->display;
  if (!display) return found;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Looks only at direct children of the root, so a client that a window manager has put inside a
  // frame is not found.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent,
                  &children, &count)) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    // Override-redirect windows, such as menus and tooltips, bypass the window manager.
    if (attributes.map_state != IsViewable || attributes.override_redirect)
      continue;
    found.push_back({children[i], Title(display, children[i]), attributes.width,
                     attributes.height});
  }
  if (children) XFree(children);
  return found;
}

void XDesktop::Close(uint64_t window) {
  ::Display* display = connection_->display;
  if (!display) return;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
  // No reply is read here, so without the flush the request could sit in Xlib's output buffer.
  XFlush(display);
}

}  // namespace zantor::ui::testing
