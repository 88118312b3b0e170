#include "ui/handler_guard.h"

#include <QtGlobal>

#include "ui/dialogs.h"

namespace zantor::ui {

HandlerGuard::HandlerGuard(Report report) : report_(std::move(report)) {}

void HandlerGuard::Failed(std::exception_ptr failure) const noexcept {
  try {
    if (report_) {
      report_(failure);
    } else {
      qCritical("%s", qUtf8Printable(ExceptionMessage(failure)));
    }
  } catch (...) {
    // Nothing is left to report it with.
  }
}

}  // namespace zantor::ui
