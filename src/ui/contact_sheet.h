#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace glitchmill::ui {

struct ContactSheetTile {
  QImage Picture;   // fitted into the cell, centred
  QString Caption;  // under it: the variant's name and what the decoder made of it
};

// One picture of `tiles` in rows of cells of `cell` (the picture's part), left to right, in a
// near-square grid, under `heading` (the source and the seed, to make them again): what an
// artist prints or posts to compare variants side by side. Drawn on white, the same on every
// machine but for the font.
QImage ContactSheet(const std::vector<ContactSheetTile>& tiles, QSize cell,
                    const QString& heading);

}  // namespace glitchmill::ui
