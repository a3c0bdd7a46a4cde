#pragma once

#include <QIcon>

namespace glitchmill::ui {

// The program's own icon, drawn rather than loaded: a yellow mill wheel on black with one
// broken tooth.
QIcon GlitchmillIcon();

}  // namespace glitchmill::ui
