#include "ui/window_outward_operations.h"

#include "ui/combination_table_model.h"
#include "ui/long_work_progress.h"
#include "ui/modal_boxes.h"
#include "ui/numeric_field.h"
#include "ui/text_field.h"
#include "ui/unit1.h"

namespace glitchmill::ui {

void WindowOutwardOperations::HideMainWindow() { form_.hide(); }

bool WindowOutwardOperations::IsMainWindowHidden() const { return form_.isHidden(); }

void WindowOutwardOperations::ShowMainWindow() {
  form_.show();
  form_.raise();
  form_.activateWindow();
}

void WindowOutwardOperations::BeginListUpdate() { form_.Combos->BeginUpdate(); }

void WindowOutwardOperations::EndListUpdate() { form_.Combos->EndUpdate(); }

void WindowOutwardOperations::ClearCombinations() { form_.Combos->Clear(); }

void WindowOutwardOperations::AddCombination(const Combination& combination) {
  form_.Combos->Append(combination);
}

void WindowOutwardOperations::RemoveAddedCombinations(std::int64_t first, std::int64_t count) {
  form_.Combos->RemoveUnshown([&](const Combination& row) {
    const auto address = static_cast<std::int64_t>(row.Address);
    return address >= first && address - first < count;
  });
}

void WindowOutwardOperations::ShowRangeCount(std::int32_t count) {
  form_.SpinEdit1->setValue(count);
}

void WindowOutwardOperations::MarkPathsCompleted(bool includeTarget) {
  form_.PaintPath(form_.Edit1, true);
  if (includeTarget) form_.PaintPath(form_.Edit5, true);
}

void WindowOutwardOperations::DrawNewTargetName() { form_.Button3Click(); }

void WindowOutwardOperations::ShowMessage(const std::string& text) {
  // The box is the work's last word: the progress goes first.
  if (progress_ != nullptr) progress_->HideDialog();
  Boxes().ShowInformation(QString::fromStdString(text));
}

void WindowOutwardOperations::ShowProgress(std::int64_t done, std::int64_t count) {
  if (progress_ != nullptr) progress_->Advance(done, count);
}

bool WindowOutwardOperations::CancelRequested() const {
  return progress_ != nullptr && progress_->CancelRequested();
}

}  // namespace glitchmill::ui
