// The application object: a failure that leaves the handling of any event
// is shown in the error box, and the loop goes on.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

constexpr QEvent::Type kThrowStd = QEvent::User;
constexpr QEvent::Type kThrowOther =
    static_cast<QEvent::Type>(QEvent::User + 1);

class FailingObject : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* event) override {
    if (event->type() == kThrowStd)
      throw std::runtime_error("Cannot open file \"/x/a.job\".");
    if (event->type() == kThrowOther) throw 42;
    if (event->type() == QEvent::User + 2) {
      ++handled;
      return true;
    }
    return QObject::event(event);
  }
};

TEST(ApplicationTest, AFailureLeavingAnEventIsShownAndTheLoopGoesOn) {
  RecordingDialogs& boxes = ApplicationDialogs();
  boxes.errors.clear();
  FailingObject target;

  QEvent sent(kThrowStd);
  EXPECT_FALSE(QApplication::sendEvent(&target, &sent));
  QCoreApplication::postEvent(&target, new QEvent(kThrowOther));
  QCoreApplication::postEvent(
      &target, new QEvent(static_cast<QEvent::Type>(QEvent::User + 2)));
  QCoreApplication::sendPostedEvents(&target);

  // Anything thrown that is no exception object shows an empty message.
  EXPECT_EQ(boxes.errors,
            (std::vector<QString>{
                QStringLiteral("Cannot open file \"/x/a.job\"."), QString()}));
  EXPECT_EQ(target.handled, 1);
  boxes.errors.clear();
}

}  // namespace
}  // namespace zantor::ui::testing
