#include "ui/handler_guard.h"

#include "common/failure.h"
#include "ui/modal_boxes.h"

namespace glitchmill::ui {

std::string WithReportFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void RunGuarded(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    try {
      const Failure failure = CurrentExceptionAsFailure();
      Boxes().ShowFailureReport(QString::fromStdString(WithReportFullStop(failure.Message())));
    } catch (...) {
      // Not even the report could be shown; the event loop must go on regardless.
    }
  }
}

}  // namespace glitchmill::ui
