#pragma once

// Texts of the window that more than one file shows.
namespace glitchmill::ui {

inline constexpr char kApplicationTitle[] = "ZEMU Glitchmill v2.1";
inline constexpr char kWindowCaption[] = "ZEMU Glitchmill32 v2.1 Advanced Edition";

}  // namespace glitchmill::ui
