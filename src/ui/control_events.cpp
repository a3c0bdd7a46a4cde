#include "ui/control_events.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace glitchmill::ui {
namespace {

// Notes whether a modal window was shown while it was installed on the application.
class ModalWindowWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      const auto* widget = qobject_cast<QWidget*>(object);
      if (widget != nullptr && widget->isWindow() && widget->isModal()) shown = true;
    }
    return false;
  }
  bool shown = false;
};

class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    ModalWindowWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    handler_();
    QCoreApplication::instance()->removeEventFilter(&watch);
    // A box the handler showed took the release that ends the double-click: a button given the
    // double-click now would stay drawn pressed, with no release to lift it. Its first click
    // already chose it. Otherwise the widget gets the double-click itself afterwards.
    return watch.shown && qobject_cast<QAbstractButton*>(watched) != nullptr;
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

void OnDoubleClick(QWidget* widget, std::function<void()> handler) {
  widget->installEventFilter(new DoubleClickFilter(widget, std::move(handler)));
}

void OnCheckBoxClick(QCheckBox* box, std::function<void()> handler) {
  QObject::connect(box, &QCheckBox::toggled, box,
                   [handler = std::move(handler)](bool) { handler(); });
}

}  // namespace glitchmill::ui
