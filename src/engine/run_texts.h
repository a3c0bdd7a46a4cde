#pragma once

namespace glitchmill {

// Texts of the information boxes a run shows for settings the user can correct, and for files it
// could not close.
inline constexpr char kIncorrectHexExpression[] = "Incorrect hex expression?";
inline constexpr char kIncorrectHexExpressionOrRange[] = "Incorrect hex expression\\range?";
inline constexpr char kErrorWhenClosingFiles[] =
    "Error when closing files. Please restart application.";

}  // namespace glitchmill
