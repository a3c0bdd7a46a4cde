#pragma once

#include <QLabel>

namespace glitchmill::ui {

// A label that shows `text` as it is (never as markup: a path may hold "<b>"), wraps, and can be
// selected and copied; named `name` for tests.
QLabel* PlainLabel(const QString& text, const char* name);

}  // namespace glitchmill::ui
