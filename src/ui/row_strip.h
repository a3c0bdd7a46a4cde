#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "narrowing/search_plan.h"

namespace glitchmill::ui {

// Where the searched rows lie in the file: a strip as long as the file, one mark per row at its
// address, in the colour of its standing (still in question, ruled out, found). Found rows are
// drawn last, so that a crowd of others never hides them.
class RowStrip : public QWidget {
  Q_OBJECT

 public:
  explicit RowStrip(QWidget* parent = nullptr);

  void SetRows(std::vector<std::uint32_t> addresses, std::int64_t fileSize);
  // One standing per row given to SetRows, in the same order.
  void SetStandings(std::vector<RowStanding> standings);

  static QColor ColourOf(RowStanding standing);

  QSize sizeHint() const override { return {420, 28}; }
  QSize minimumSizeHint() const override { return {120, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::uint32_t> addresses_;
  std::int64_t fileSize_ = 1;
  std::vector<RowStanding> standings_;
};

}  // namespace glitchmill::ui
