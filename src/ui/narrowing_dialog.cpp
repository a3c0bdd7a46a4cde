#include "ui/narrowing_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/failure.h"
#include "narrowing/searched_rows.h"
#include "ui/modal_boxes.h"
#include "ui/row_strip.h"

namespace glitchmill::ui {
namespace {

// The outcomes offered, in the order of the list.
enum OutcomeChoice { kSame, kCrash, kHang, kNonZero, kExitCode, kOutput, kJudged };

// A square in the standing's colour, then its name in the dialog's own text colour.
QLabel* LegendEntry(RowStanding standing, const QString& text) {
  auto* label = new QLabel(QString("<span style=\"color:%1\">\u25A0</span> %2")
                               .arg(RowStrip::ColourOf(standing).name(), text.toHtmlEscaped()));
  label->setTextFormat(Qt::RichText);
  return label;
}

}  // namespace

NarrowingDialog::NarrowingDialog(QWidget* owner, const QString& programLine,
                                 std::size_t selectedRows, std::size_t allRows,
                                 std::int64_t fileSize, Prepare prepare)
    : WorkDialog(owner), prepare_(std::move(prepare)), fileSize_(fileSize) {
  setObjectName("NarrowingDialog");
  setWindowTitle("Find the combinations that matter");
  setWindowModality(Qt::WindowModal);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildChoices(programLine, selectedRows, allRows));
  layout->addSpacing(8);
  BuildProgress(*layout);
  layout->addLayout(BuildButtons());

  const auto fitOutcome = [this] {
    const int choice = outcome_->currentIndex();
    exitCode_->setVisible(choice == kExitCode);
    outputText_->setVisible(choice == kOutput);
    // The user watches one run at a time, for as long as they like.
    timeout_->setEnabled(choice != kJudged);
    jobs_->setEnabled(choice != kJudged);
  };
  connect(outcome_, &QComboBox::currentIndexChanged, this, fitOutcome);
  fitOutcome();
  connect(start_, &QPushButton::clicked, this, &NarrowingDialog::Start);
  connect(cancel_, &QPushButton::clicked, this, &NarrowingDialog::reject);
  strip_->SetRows({}, fileSize_);
}

// Two radio buttons in a column, the first checked, as one field of the form.
QWidget* NarrowingDialog::ChoiceColumn(QRadioButton* first, QRadioButton* second) {
  auto* column = new QVBoxLayout;
  column->addWidget(first);
  column->addWidget(second);
  column->setContentsMargins(0, 0, 0, 0);
  auto* box = new QWidget;
  box->setLayout(column);
  return box;
}

QWidget* NarrowingDialog::BuildChoices(const QString& programLine, std::size_t selectedRows,
                                       std::size_t allRows) {
  choicesPanel_ = new QWidget;
  auto* form = new QFormLayout(choicesPanel_);
  form->setContentsMargins(0, 0, 0, 0);
  auto* program = new QLabel(programLine);
  program->setObjectName("ProgramLine");
  program->setTextFormat(Qt::PlainText);
  program->setWordWrap(true);
  program->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow("Test program:", program);

  outcome_ = new QComboBox;
  outcome_->setObjectName("OutcomeChoice");
  outcome_->addItems({"The same outcome as with all rows", "A crash", "A hang",
                      "A non-zero exit code", "Exit code", "Output containing",
                      "I will judge each run"});
  exitCode_ = new QSpinBox;
  exitCode_->setObjectName("ExitCodeField");
  exitCode_->setRange(0, 255);
  outputText_ = new QLineEdit;
  outputText_->setObjectName("OutputTextField");
  outputText_->setPlaceholderText("text");
  auto* outcomeRow = new QHBoxLayout;
  outcomeRow->addWidget(outcome_, 1);
  outcomeRow->addWidget(exitCode_);
  outcomeRow->addWidget(outputText_, 1);
  form->addRow("What counts:", outcomeRow);

  timeout_ = new QDoubleSpinBox;
  timeout_->setObjectName("TimeoutField");
  timeout_->setRange(0.1, 86400);
  timeout_->setDecimals(1);
  timeout_->setValue(10);
  timeout_->setSuffix(" s");
  form->addRow("A run that takes longer hangs:", timeout_);

  jobs_ = new QSpinBox;
  jobs_->setObjectName("JobsField");
  jobs_->setRange(1, 64);
  jobs_->setValue(DefaultSearchJobs());
  form->addRow("Test runs at once:", jobs_);

  selectedRows_ = new QRadioButton(QString("The selected rows (%1)").arg(selectedRows));
  selectedRows_->setObjectName("SelectedRowsChoice");
  allRows_ = new QRadioButton(QString("All rows (%1)").arg(allRows));
  allRows_->setObjectName("AllRowsChoice");
  selectedRows_->setEnabled(selectedRows > 0);
  (selectedRows > 1 ? selectedRows_ : allRows_)->setChecked(true);
  form->addRow("Rows:", ChoiceColumn(selectedRows_, allRows_));

  smallestSet_ = new QRadioButton("The smallest set that still does it");
  smallestSet_->setObjectName("SmallestSetChoice");
  smallestSet_->setChecked(true);
  eachRow_ = new QRadioButton("Each row that does it alone");
  eachRow_->setObjectName("EachRowChoice");
  form->addRow("Find:", ChoiceColumn(smallestSet_, eachRow_));
  return choicesPanel_;
}

void NarrowingDialog::BuildProgress(QVBoxLayout& layout) {
  progress_ = new QProgressBar;
  progress_->setObjectName("SearchProgress");
  progress_->setFormat("");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = new QLabel("Not started.");
  status_->setObjectName("SearchStatus");
  strip_ = new RowStrip;
  strip_->setObjectName("RowStrip");
  auto* legend = new QHBoxLayout;
  legend->addWidget(LegendEntry(RowStanding::InQuestion, "in question"));
  legend->addWidget(LegendEntry(RowStanding::RuledOut, "ruled out"));
  legend->addWidget(LegendEntry(RowStanding::Found, "found"));
  legend->addStretch(1);
  layout.addWidget(progress_);
  layout.addWidget(status_);
  layout.addWidget(strip_);
  layout.addLayout(legend);
}

QHBoxLayout* NarrowingDialog::BuildButtons() {
  start_ = new QPushButton("Start");
  start_->setObjectName("StartButton");
  start_->setDefault(true);
  cancel_ = new QPushButton("Cancel");
  cancel_->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  return buttons;
}

NarrowingDialog::~NarrowingDialog() { work_.CancelAndWait(); }

NarrowingChoices NarrowingDialog::Choices() const {
  NarrowingChoices choices;
  switch (outcome_->currentIndex()) {
    case kCrash:
      choices.Rule = OutcomeRule::Crash();
      break;
    case kHang:
      choices.Rule = OutcomeRule::Hang();
      break;
    case kNonZero:
      choices.Rule = OutcomeRule::NonZero();
      break;
    case kExitCode:
      choices.Rule = OutcomeRule::Exit(static_cast<std::uint32_t>(exitCode_->value()));
      break;
    case kOutput:
      // An empty text is no rule; the search then compares whole outcomes.
      if (!outputText_->text().isEmpty())
        choices.Rule = OutcomeRule::Output(outputText_->text().toStdString());
      else
        choices.Rule = OutcomeRule::Same();
      break;
    case kJudged:
      choices.Rule = OutcomeRule::Judged();
      break;
    default:
      choices.Rule = OutcomeRule::Same();
      break;
  }
  choices.TimeoutSeconds = timeout_->value();
  choices.Jobs = jobs_->value();
  choices.SelectedRowsOnly = selectedRows_->isChecked();
  choices.Question = eachRow_->isChecked() ? SearchQuestion::EachRow : SearchQuestion::SmallestSet;
  return choices;
}

void NarrowingDialog::Start() {
  if (Running()) return;
  if (outcome_->currentIndex() == kOutput && outputText_->text().isEmpty()) {
    Boxes().ShowInformation("Type the text the output must contain.");
    return;
  }
  std::optional<NarrowingRequest> request = prepare_(Choices());
  if (!request) return;
  std::vector<std::uint32_t> addresses;
  for (const SearchedRow& row : request->Rows) addresses.push_back(row.Change.Address);
  strip_->SetRows(std::move(addresses), fileSize_);
  choicesPanel_->setEnabled(false);
  start_->setEnabled(false);
  status_->setText("Running the test program with all rows and with none...");

  // What the search gives back: its report, or why it could not start.
  using Ended = std::pair<std::optional<NarrowingReport>, QString>;
  work_.Start(
      [this, request = std::move(*request)](const CancelFlag& cancel) {
        const auto progress = [this](const RowSearchProgress& now) {
          work_.Post([this, now] { ShowProgress(now); });
        };
        const JudgeFunction judge = [this](const RowSubset&) {
          TrialOutcome::Answer answer = TrialOutcome::Answer::CannotTell;
          work_.Ask([this, &answer] { answer = AskUser(); });
          return answer;
        };
        Ended ended;
        try {
          ended.first = RunNarrowing(request, progress, &cancel, judge);
        } catch (...) {
          ended.second = QString::fromStdString(CurrentExceptionAsFailure().Message());
        }
        return ended;
      },
      [this](const Ended& ended) { Finished(ended.first, ended.second); });
}

TrialOutcome::Answer NarrowingDialog::AskUser() {
  // A cancelled search asks nothing more: its runs end without a verdict.
  if (work_.Cancelled()) return TrialOutcome::Answer::CannotTell;
  return Boxes().JudgeRun("Does the file still do it?");
}

void NarrowingDialog::ShowProgress(const RowSearchProgress& progress) {
  progress_->setFormat("%v of at most %m test runs");
  progress_->setRange(0, static_cast<int>(std::max(progress.Bound, progress.RunsUsed)));
  progress_->setValue(static_cast<int>(progress.RunsUsed));
  status_->setText(QString("%1 test runs made; %2 rows still in question.")
                       .arg(progress.RunsMade)
                       .arg(progress.RowsInQuestion));
  strip_->SetStandings(progress.Standings);
}

void NarrowingDialog::Finished(const std::optional<NarrowingReport>& report,
                               const QString& failure) {
  report_ = report;
  startFailure_ = failure;
  if (report_) strip_->SetStandings(report_->Search.Standings);
  accept();
}

void NarrowingDialog::reject() {
  if (!Running()) {
    QDialog::reject();
    return;
  }
  // The search ends with its best set; the dialog closes once its runs have ended.
  work_.Cancel();
  cancel_->setEnabled(false);
  status_->setText("Cancelling: ending the test runs...");
}

}  // namespace glitchmill::ui
