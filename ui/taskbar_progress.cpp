#include "ui/taskbar_progress.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shobjidl.h>
#endif

namespace zantor::ui {
namespace {

#ifdef _WIN32

// ITaskbarList3 on the window's button. The window's handle is asked for
// at each call: Qt may make the native window anew.
class WindowsTaskbarProgress : public TaskbarProgress {
 public:
  explicit WindowsTaskbarProgress(QWidget* window) : window_(window) {}
  ~WindowsTaskbarProgress() override {
    if (taskbar_) taskbar_->Release();
  }
  WindowsTaskbarProgress(const WindowsTaskbarProgress&) = delete;
  WindowsTaskbarProgress& operator=(const WindowsTaskbarProgress&) = delete;

  bool Show(size_t settled, size_t total, bool failed) override {
    if (!Taskbar()) return false;
    const HWND button = Button();
    // The state first: a value given in the "no progress" state would turn
    // it to the normal one, hiding the error.
    return SUCCEEDED(taskbar_->SetProgressState(
               button, failed ? TBPF_ERROR : TBPF_NORMAL)) &&
           SUCCEEDED(taskbar_->SetProgressValue(button, settled, total));
  }
  void Hide() override {
    if (taskbar_) taskbar_->SetProgressState(Button(), TBPF_NOPROGRESS);
  }

 private:
  HWND Button() const { return reinterpret_cast<HWND>(window_->winId()); }
  // The taskbar's interface, made at the first use (the application's
  // thread has COM by then: Qt starts it for drag and drop).
  ITaskbarList3* Taskbar() {
    if (taskbar_ || tried_) return taskbar_;
    tried_ = true;
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr,
                                CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar)))) {
      return nullptr;
    }
    if (FAILED(taskbar->HrInit())) {
      taskbar->Release();
      return nullptr;
    }
    taskbar_ = taskbar;
    return taskbar_;
  }

  QWidget* window_;
  ITaskbarList3* taskbar_ = nullptr;
  bool tried_ = false;
};

#else

class NoTaskbarProgress : public TaskbarProgress {
 public:
  bool Show(size_t, size_t, bool) override { return false; }
  void Hide() override {}
};

#endif

}  // namespace

std::unique_ptr<TaskbarProgress> MakeTaskbarProgress(
    [[maybe_unused]] QWidget* window) {
#ifdef _WIN32
  return std::make_unique<WindowsTaskbarProgress>(window);
#else
  return std::make_unique<NoTaskbarProgress>();
#endif
}

}  // namespace zantor::ui
