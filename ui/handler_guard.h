#pragma once
// The one handler of failures for the window's slots. Qt's widget libraries
// are built without exceptions, so no exception may unwind through their
// frames: every slot that can fail runs through a HandlerGuard, which
// catches what leaves it and hands it on to be shown (the window's error
// box). Application::notify stays only as the last net.

#include <QMetaObject>
#include <QObject>
#include <exception>
#include <functional>
#include <utility>

namespace zantor::ui {

class HandlerGuard {
 public:
  /// What is done with a failure that left a slot; must not itself raise
  /// (what it raises is dropped).
  using Report = std::function<void(std::exception_ptr)>;

  /// A guard that reports to `report`; without one, a failure is written
  /// to Qt's log.
  explicit HandlerGuard(Report report = {});

  /// Runs `handler`; a failure that leaves it is reported and goes no
  /// further.
  template <typename Handler>
  void operator()(Handler&& handler) const noexcept {
    try {
      std::forward<Handler>(handler)();
    } catch (...) {
      Failed(std::current_exception());
    }
  }

  /// Connects `signal` of `sender` to `handler` in `context`, which then
  /// runs through this guard; the guard must outlive the connection.
  template <typename Sender, typename Signal, typename Handler>
  QMetaObject::Connection Connect(Sender* sender, Signal signal,
                                  const QObject* context,
                                  Handler handler) const {
    return QObject::connect(sender, signal, context,
                            [this, handler](auto&&...) { (*this)(handler); });
  }

 private:
  void Failed(std::exception_ptr failure) const noexcept;

  Report report_;
};

}  // namespace zantor::ui
