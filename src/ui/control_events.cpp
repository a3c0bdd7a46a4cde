#include "ui/control_events.h"

#include <QEvent>

namespace glitchmill::ui {
namespace {

class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The widget still gets the double-click itself afterwards.
    if (event->type() == QEvent::MouseButtonDblClick) handler_();
    return false;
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
