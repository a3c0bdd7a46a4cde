#pragma once

#include <functional>
#include <optional>

#include "narrowing/narrowing_session.h"
#include "ui/background_work.h"
#include "ui/work_dialog.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace glitchmill::ui {

class RowStrip;

// What the user chose in the dialog before starting.
struct NarrowingChoices {
  OutcomeRule Rule = OutcomeRule::Same();
  double TimeoutSeconds = 10;
  int Jobs = 1;
  bool SelectedRowsOnly = false;
  SearchQuestion Question = SearchQuestion::SmallestSet;
};

// Asks how to search for the combinations that matter, then runs the search off the event loop
// and shows its progress: runs against the bound, a strip of where the rows lie, and Cancel.
// Window-modal: the window behind it repaints but takes no input. While the search runs,
// closing the dialog, Escape and closing the window behind it all cancel it; the dialog ends
// only once every test run has ended.
class NarrowingDialog : public WorkDialog {
  Q_OBJECT

 public:
  // Turns the choices into a search, or says why not (in a box) and gives none.
  using Prepare = std::function<std::optional<NarrowingRequest>(const NarrowingChoices&)>;

  NarrowingDialog(QWidget* owner, const QString& programLine, std::size_t selectedRows,
                  std::size_t allRows, std::int64_t fileSize, Prepare prepare);
  ~NarrowingDialog() override;

  bool Running() const { return work_.Running(); }
  // Cancelled, the search ends with its best set so far.
  bool KeepsOwnerOpen() const override { return Running(); }

  // After the dialog ended: what the search found, or why it could not start.
  const std::optional<NarrowingReport>& Report() const { return report_; }
  const QString& StartFailure() const { return startFailure_; }

  void reject() override;

 private:
  QWidget* BuildChoices(const QString& programLine, std::size_t selectedRows, std::size_t allRows);
  static QWidget* ChoiceColumn(QRadioButton* first, QRadioButton* second);
  void BuildProgress(QVBoxLayout& layout);
  QHBoxLayout* BuildButtons();

  NarrowingChoices Choices() const;
  void Start();
  void ShowProgress(const RowSearchProgress& progress);
  void Finished(const std::optional<NarrowingReport>& report, const QString& failure);
  TrialOutcome::Answer AskUser();

  Prepare prepare_;
  std::int64_t fileSize_;
  QComboBox* outcome_;
  QSpinBox* exitCode_;
  QLineEdit* outputText_;
  QDoubleSpinBox* timeout_;
  QSpinBox* jobs_;
  QRadioButton* selectedRows_;
  QRadioButton* allRows_;
  QRadioButton* smallestSet_;
  QRadioButton* eachRow_;
  QWidget* choicesPanel_;
  QProgressBar* progress_;
  QLabel* status_;
  RowStrip* strip_;
  QPushButton* start_;
  QPushButton* cancel_;

  BackgroundWork work_{this};
  std::optional<NarrowingReport> report_;
  QString startFailure_;
};

}  // namespace glitchmill::ui
