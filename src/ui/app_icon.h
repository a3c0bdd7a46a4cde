#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace glitchmill::ui {

// The sizes desktops ask for.
inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The program's own icon, drawn rather than loaded: a yellow mill wheel on black with one
// broken tooth. In every size of kIconSizes.
QIcon GlitchmillIcon();
// One size of it.
QPixmap DrawIcon(int size);

}  // namespace glitchmill::ui
