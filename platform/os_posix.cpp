// The OS services on Linux and other POSIX systems: programs are started
// with fork and exec (Windows programs through Wine), window titles come
// from the X server through Xlib, sounds go through libcanberra.

#include "platform/os_posix.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <canberra.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "platform/os.h"

namespace zantor {

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  while (true) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      throw Exception("Cannot find the program's own file: " +
                      SystemErrorText(errno));
    }
    if (static_cast<size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// ---------------------------------------------------------------------------
// Starting programs

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;

  std::string program;
  if (line[i] == '"') {
    for (++i; i < n && line[i] != '"'; ++i) program += line[i];
    if (i < n) ++i;
  } else {
    for (; i < n && !IsBlank(line[i]); ++i) program += line[i];
  }
  args.push_back(std::move(program));

  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;

  std::string arg;
  size_t backslashes = 0;  // directly before the current byte
  int quotes = 0;          // 1 inside a quoted part
  while (i < n) {
    char c = line[i];
    if (IsBlank(c) && quotes == 0) {
      args.push_back(std::move(arg));
      arg.clear();
      backslashes = 0;
      while (i < n && IsBlank(line[i])) ++i;
      if (i == n) return args;
      continue;
    }
    if (c == '\\') {
      arg += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c != '"') {
      arg += c;
      backslashes = 0;
      ++i;
      continue;
    }
    if (backslashes % 2 == 0) {
      arg.resize(arg.size() - backslashes / 2);
      ++quotes;
    } else {
      arg.resize(arg.size() - backslashes / 2 - 1);
      arg += '"';
    }
    backslashes = 0;
    // Runs of quotes: every third one is a literal quote, as the C runtime
    // of Windows reads them.
    for (++i; i < n && line[i] == '"'; ++i) {
      if (++quotes == 3) {
        arg += '"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  args.push_back(std::move(arg));
  return args;
}

std::string PosixProgramPath(std::string_view windows_path) {
  std::string path(windows_path);
  if (path.size() >= 3 && (path[0] == 'Z' || path[0] == 'z') &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    path.erase(0, 2);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

namespace {

[[noreturn]] void ThrowStartError(const std::string& command_line,
                                  const std::string& reason) {
  throw EStartError("Cannot start \"" + command_line + "\": " + reason);
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

// Whether exec can run the file itself: an executable ELF file or script.
bool KernelCanRun(const std::string& path) {
  if (::access(path.c_str(), X_OK) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n >= 4 && std::memcmp(head,
                            "\x7f"
                            "ELF",
                            4) == 0)
    return true;
  return n >= 2 && head[0] == '#' && head[1] == '!';
}

// The full path of `name` in the folders of PATH, or "" when none has it.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + name;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

class PosixLauncher : public Launcher {
 public:
  ~PosixLauncher() override {
    std::vector<pid_t> running;
    for (pid_t pid : children_) {
      if (::waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
    }
    if (running.empty()) return;
    // Nobody will ask about these any more: collect them when they end, so
    // that no zombie stays behind, without blocking this thread.
    std::thread([running] {
      for (pid_t pid : running) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
    }).detach();
  }

  ProcessId Start(const std::string& command_line) override {
    std::vector<std::string> args = SplitCommandLine(command_line);
    if (args.empty() || args[0].empty())
      ThrowStartError(command_line, "no program is named");
    std::string program = PosixProgramPath(args[0]);

    struct stat info;
    if (::stat(program.c_str(), &info) != 0) {
      int error = errno;
      ThrowStartError(command_line, program + ": " +
                                        (error == ENOENT || error == ENOTDIR
                                             ? std::string("not found")
                                             : SystemErrorText(error)));
    }
    if (S_ISDIR(info.st_mode))
      ThrowStartError(command_line, program + ": is a folder, not a program");

    std::vector<std::string> argv;
    if (KernelCanRun(program)) {
      argv.push_back(program);
    } else if (EndsWithExe(program)) {
      std::string wine = FindOnPath("wine");
      if (wine.empty()) {
        ThrowStartError(command_line, "wine, which runs " + program +
                                          ", is not found on PATH");
      }
      argv = {wine, program};
    } else {
      ThrowStartError(command_line, program + ": not executable");
    }
    argv.insert(argv.end(), args.begin() + 1, args.end());
    pid_t pid = Spawn(command_line, argv);
    children_.insert(pid);
    return pid;
  }

  bool IsRunning(ProcessId process) override {
    auto child = children_.find(static_cast<pid_t>(process));
    if (child == children_.end()) return false;
    pid_t result;
    do {
      result = ::waitpid(*child, nullptr, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return true;
    // Ended and collected now, or collected already by someone else.
    children_.erase(child);
    return false;
  }

 private:
  // Forks and execs argv[0]; a pipe that exec closes tells whether exec
  // failed, and why.
  static pid_t Spawn(const std::string& command_line,
                     const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv)
      pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
      ThrowStartError(command_line, SystemErrorText(errno));
    int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid_t pid = ::fork();
    if (pid < 0) {
      int error = errno;
      ::close(report[0]);
      ::close(report[1]);
      if (null_input >= 0) ::close(null_input);
      ThrowStartError(command_line, SystemErrorText(error));
    }
    if (pid == 0) {
      // Only async-signal-safe calls from here on: the parent may have threads.
      if (null_input >= 0) ::dup2(null_input, STDIN_FILENO);
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction default_action = {};
      default_action.sa_handler = SIG_DFL;
      ::sigaction(SIGPIPE, &default_action, nullptr);
      ::execv(pointers[0], pointers.data());
      int error = errno;
      ssize_t ignored = ::write(report[1], &error, sizeof error);
      (void)ignored;
      ::_exit(127);
    }
    ::close(report[1]);
    if (null_input >= 0) ::close(null_input);
    int error = 0;
    ssize_t n;
    do {
      n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n <= 0) return pid;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ThrowStartError(command_line,
                    std::string(pointers[0]) + ": " + SystemErrorText(error));
  }

  std::set<pid_t> children_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Window titles

namespace {

// X errors of one walk: a window can be destroyed between the listing of
// its parent and the look at its properties. Only the walking thread
// touches it, while the walk's handler is installed.
int walk_errors = 0;

int CountWalkError(Display*, XErrorEvent*) {
  ++walk_errors;
  return 0;
}

// Installs CountWalkError for one walk and restores the previous handler,
// having first received every error of the walk's requests.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    previous_ = XSetErrorHandler(CountWalkError);
  }
  ~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

 private:
  Display* display_;
  XErrorHandler previous_;
};

class X11WindowTitles : public WindowTitles {
 public:
  X11WindowTitles() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    wm_state_ = XInternAtom(display_, "WM_STATE", False);
    net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  }
  ~X11WindowTitles() override {
    if (display_) XCloseDisplay(display_);
  }
  X11WindowTitles(const X11WindowTitles&) = delete;
  X11WindowTitles& operator=(const X11WindowTitles&) = delete;

  std::vector<std::string> TopLevelTitles() override {
    std::vector<std::string> titles;
    if (!display_) return titles;
    XErrorTrap trap(display_);
    for (int screen = 0; screen < ScreenCount(display_); ++screen) {
      for (Window top : Children(RootWindow(display_, screen))) {
        for (Window client : ClientsOf(top)) {
          std::string title = Title(client);
          if (!title.empty()) titles.push_back(std::move(title));
        }
      }
    }
    return titles;
  }

 private:
  // How deep below a child of the root a window manager's frame may hold
  // the client window.
  static constexpr int kFrameDepth = 3;

  std::vector<Window> Children(Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count))
      return result;
    if (children) {
      result.assign(children, children + count);
      XFree(children);
    }
    return result;
  }

  bool HasProperty(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display_, window, property, 0, 0, False,
                                    AnyPropertyType, &type, &format, &items,
                                    &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
  }

  // The client windows that `top`, a child of the root, stands for. The
  // window manager marks client windows with WM_STATE; below a reparenting
  // manager's frame they are further down. A window without the mark and
  // without a marked window below it (no window manager, a hidden window,
  // a helper window) is its own client.
  std::vector<Window> ClientsOf(Window top) {
    if (HasProperty(top, wm_state_)) return {top};
    std::vector<Window> clients;
    FindMarkedBelow(top, 1, clients);
    if (clients.empty()) clients.push_back(top);
    return clients;
  }

  void FindMarkedBelow(Window window, int depth, std::vector<Window>& clients) {
    if (depth > kFrameDepth) return;
    for (Window child : Children(window)) {
      if (HasProperty(child, wm_state_)) {
        clients.push_back(child);
      } else {
        FindMarkedBelow(child, depth + 1, clients);
      }
    }
  }

  // _NET_WM_NAME (UTF-8) when the window has one, else WM_NAME; "" for a
  // window without a title.
  std::string Title(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, net_wm_name_, 0, kMaxTitleLongs,
                           False, utf8_string_, &type, &format, &items, &after,
                           &data) == Success &&
        type == utf8_string_ && format == 8 && data) {
      title.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    if (!title.empty()) return title;

    XTextProperty name = {};
    if (!XGetWMName(display_, window, &name) || !name.value) return title;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display_, &name, &list, &count) >=
            Success &&
        list) {
      for (int k = 0; k < count; ++k) title += list[k];
      XFreeStringList(list);
    } else {
      title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
    }
    XFree(name.value);
    return title;
  }

  // A title of up to 64 KiB is read whole.
  static constexpr long kMaxTitleLongs = 16384;

  Display* display_;
  Atom wm_state_ = None;
  Atom net_wm_name_ = None;
  Atom utf8_string_ = None;
};

}  // namespace

// ---------------------------------------------------------------------------
// Sounds

namespace {

// The longest a player waits for its sounds when it goes away.
constexpr int kLongestWaitMs = 10000;

}  // namespace

struct CanberraSoundPlayer::Context {
  ca_context* context = nullptr;
  uint32_t next_id = 1;
  std::vector<uint32_t> started;
};

CanberraSoundPlayer::CanberraSoundPlayer()
    : context_(std::make_unique<Context>()) {
  if (ca_context_create(&context_->context) != CA_SUCCESS) {
    context_->context = nullptr;
    return;
  }
  ca_context_change_props(context_->context, CA_PROP_APPLICATION_NAME, "zantor",
                          CA_PROP_APPLICATION_ID, "zantor", nullptr);
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
  if (!context_->context) return;
  // Destroying the context while a sound still plays tears the playing
  // thread's back end away under it: let the sound end first.
  WaitUntilPlayed(kLongestWaitMs);
  ca_context_destroy(context_->context);
}

void CanberraSoundPlayer::WaitUntilPlayed(int max_ms) {
  ca_context* context = context_->context;
  if (!context) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  for (uint32_t id : context_->started) {
    int playing = 0;
    while (ca_context_playing(context, id, &playing) == CA_SUCCESS && playing &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void CanberraSoundPlayer::PlayAsync(const std::string& path) {
  ca_context* context = context_->context;
  last_outcome_ = SoundOutcome::kSilent;
  if (!context) return;
  uint32_t id = context_->next_id++;
  if (ca_context_play(context, id, CA_PROP_MEDIA_FILENAME, path.c_str(),
                      CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                      nullptr) == CA_SUCCESS) {
    last_outcome_ = SoundOutcome::kFile;
  } else if (ca_context_play(context, id, CA_PROP_EVENT_ID, "complete",
                             nullptr) == CA_SUCCESS ||
             ca_context_play(context, id, CA_PROP_EVENT_ID, "bell", nullptr) ==
                 CA_SUCCESS) {
    last_outcome_ = SoundOutcome::kDefaultSound;
  } else {
    return;
  }
  // Only sounds still playing are worth waiting for at the end.
  std::erase_if(context_->started, [context](uint32_t started) {
    int playing = 0;
    return ca_context_playing(context, started, &playing) != CA_SUCCESS ||
           !playing;
  });
  context_->started.push_back(id);
}

// ---------------------------------------------------------------------------

std::unique_ptr<Launcher> MakeSystemLauncher() {
  return std::make_unique<PosixLauncher>();
}

std::unique_ptr<WindowTitles> MakeSystemWindowTitles() {
  return std::make_unique<X11WindowTitles>();
}

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
  return std::make_unique<CanberraSoundPlayer>();
}

}  // namespace zantor
