#pragma once

#include <functional>
#include <string>

namespace glitchmill::ui {

// The message as the event loop's failure report shows it: with a full stop added when its
// last character comes after the full stop in the character table.
std::string WithReportFullStop(std::string message);

// Runs a handler so that no failure crosses Qt's event loop: what the handler does not catch is
// shown in the failure report, and the program goes on with the next event.
void RunGuarded(const std::function<void()>& handler) noexcept;

// A slot that runs `handler` of `object` under RunGuarded.
template <typename Object>
auto Guard(Object* object, void (Object::*handler)()) {
  return [object, handler] { RunGuarded([object, handler] { (object->*handler)(); }); };
}

}  // namespace glitchmill::ui
