#include "ui/hunt_dialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/counted_words.h"
#include "hunt/bucket_sorting.h"
#include "hunt/counting_rules.h"
#include "narrowing/searched_rows.h"
#include "ui/modal_boxes.h"
#include "ui/plain_label.h"

namespace glitchmill::ui {

HuntDialog::HuntDialog(QWidget* owner, const QString& programLine, const QString& corruption,
                       const QString& outFolder, Prepare prepare)
    : WorkDialog(owner), prepare_(std::move(prepare)) {
  setObjectName("HuntDialog");
  setWindowTitle("Hunt");
  setWindowModality(Qt::WindowModal);
  // Wide enough for a signature of three frames.
  resize(900, 520);

  auto* layout = new QVBoxLayout(this);
  BuildChoices(programLine, corruption, outFolder);
  layout->addWidget(choicesPanel_);
  progress_ = new QProgressBar;
  progress_->setObjectName("HuntProgress");
  progress_->setFormat("");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = new QLabel("Not started.");
  status_->setObjectName("HuntStatus");
  // The notes after a hunt (what was set for the sanitizers) are longer than the dialog is wide.
  status_->setWordWrap(true);
  buckets_ = new QTableWidget(0, 6);
  buckets_->setObjectName("BucketTable");
  buckets_->setHorizontalHeaderLabels(
      {"Bucket", "Findings", "Outcome", "Signature", "First run", "Narrowed"});
  buckets_->setSelectionBehavior(QAbstractItemView::SelectRows);
  buckets_->setSelectionMode(QAbstractItemView::SingleSelection);
  buckets_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  buckets_->verticalHeader()->hide();
  buckets_->setWordWrap(false);
  buckets_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  buckets_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addWidget(buckets_, 1);

  start_ = new QPushButton("Start");
  start_->setObjectName("StartButton");
  start_->setDefault(true);
  load_ = new QPushButton("Load into list");
  load_->setObjectName("LoadIntoListButton");
  load_->setEnabled(false);
  cancel_ = new QPushButton("Cancel");
  cancel_->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(load_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, &HuntDialog::Start);
  connect(cancel_, &QPushButton::clicked, this, &HuntDialog::reject);
  connect(load_, &QPushButton::clicked, this, &HuntDialog::LoadChosen);
  connect(buckets_, &QTableWidget::itemSelectionChanged, this, [this] {
    load_->setEnabled(!Running() && !folder_.empty() && !buckets_->selectedItems().isEmpty());
  });
}

void HuntDialog::BuildChoices(const QString& programLine, const QString& corruption,
                              const QString& outFolder) {
  choicesPanel_ = new QWidget;
  auto* form = new QFormLayout(choicesPanel_);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow("Test program:", PlainLabel(programLine, "ProgramLine"));
  form->addRow("Each run corrupts:", PlainLabel(corruption, "CorruptionSummary"));
  runs_ = new QSpinBox;
  runs_->setObjectName("RunsField");
  runs_->setRange(1, 1000000000);
  runs_->setValue(1000);
  form->addRow("Runs:", runs_);
  jobs_ = new QSpinBox;
  jobs_->setObjectName("JobsField");
  jobs_->setRange(1, 64);
  jobs_->setValue(DefaultSearchJobs());
  form->addRow("Runs at once:", jobs_);
  when_ = new QLineEdit("crash,hang");
  when_->setObjectName("WhenField");
  when_->setToolTip("crash, hang, nonzero, exit:N or output:TEXT, joined with commas");
  form->addRow("What counts:", when_);
  timeout_ = new QDoubleSpinBox;
  timeout_->setObjectName("TimeoutField");
  timeout_->setRange(0.1, 86400);
  timeout_->setDecimals(1);
  timeout_->setValue(10);
  timeout_->setSuffix(" s");
  form->addRow("A run that takes longer hangs:", timeout_);
  narrow_ = new QCheckBox("Narrow each bucket");
  narrow_->setObjectName("NarrowChoice");
  form->addRow("", narrow_);
  outFolder_ = new QLineEdit(outFolder);
  outFolder_->setObjectName("OutFolderField");
  form->addRow("Output folder:", outFolder_);
}

HuntDialog::~HuntDialog() { work_.CancelAndWait(); }

void HuntDialog::Start() {
  if (Running()) return;
  std::string problem;
  const std::optional<CountingRules> rules =
      CountingRules::Parse({when_->text().toStdString()}, problem);
  if (!rules) {
    Boxes().ShowInformation("What counts: " + QString::fromStdString(problem) + ".");
    return;
  }
  HuntChoices choices;
  choices.Runs = runs_->value();
  choices.Jobs = jobs_->value();
  choices.When = *rules;
  choices.TimeoutSeconds = timeout_->value();
  choices.Narrow = narrow_->isChecked();
  choices.OutFolder = outFolder_->text().toStdString();
  std::optional<HuntRequest> request = prepare_(choices);
  if (!request) return;
  folder_.clear();
  findings_.clear();
  buckets_->setRowCount(0);
  choicesPanel_->setEnabled(false);
  start_->setEnabled(false);
  load_->setEnabled(false);
  status_->setText("Trying the clean source...");

  work_.Start(
      [this, request = std::move(*request)](const CancelFlag& cancel) {
        HuntObserver observer;
        observer.Progress = [this](const HuntProgress& now) {
          work_.Post([this, now] { ShowProgress(now); });
        };
        observer.Found = [this](const Finding& finding) {
          work_.Post([this, finding] { AddFinding(finding); });
        };
        return std::pair(RunHunt(request, observer, &cancel), request.OutFolder);
      },
      [this](const std::pair<HuntReport, std::string>& ended) {
        folder_ = ended.second;
        Finished(ended.first);
      });
}

void HuntDialog::ShowProgress(const HuntProgress& progress) {
  progress_->setFormat("%v of %m runs");
  progress_->setRange(0, static_cast<int>(std::min<std::uint64_t>(progress.RunsTotal, INT32_MAX)));
  progress_->setValue(static_cast<int>(std::min<std::uint64_t>(progress.RunsDone, INT32_MAX)));
  const auto perSecond = static_cast<std::uint64_t>(std::llround(progress.RunsPerSecond));
  status_->setText(QString("%1 of %2, %3 a second, %4.")
                       .arg(progress.RunsDone)
                       .arg(QString::fromStdString(Counted(progress.RunsTotal, "run", "runs")))
                       .arg(QString::fromStdString(Counted(perSecond, "run", "runs")))
                       .arg(QString::fromStdString(
                           Counted(progress.Findings, "finding", "findings"))));
}

void HuntDialog::AddFinding(const Finding& finding) {
  findings_.push_back(finding);
  ShowBuckets();
}

void HuntDialog::ShowBuckets() {
  const std::vector<BucketRow> rows = BucketTable(findings_);
  buckets_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const BucketRow& bucket = rows[static_cast<std::size_t>(row)];
    const QString cells[] = {
        QString::number(bucket.Bucket),
        QString::number(bucket.Findings),
        QString::fromUtf8(FindingKindName(bucket.Outcome)),
        QString::fromStdString(bucket.Signature),
        QString::number(bucket.FirstRun),
        bucket.Narrowed.empty() ? "-" : QString::fromStdString(bucket.Narrowed)};
    for (int column = 0; column < 6; ++column) {
      auto* item = buckets_->item(row, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        buckets_->setItem(row, column, item);
      }
      item->setText(cells[column]);
      if (column == 3) item->setToolTip(cells[column]);
    }
  }
}

void HuntDialog::Finished(const HuntReport& report) {
  if (OwnerCloseRequested()) {
    accept();
    return;
  }
  findings_ = report.Findings;
  ShowBuckets();
  cancel_->setEnabled(true);
  cancel_->setText("Close");
  start_->setEnabled(false);
  QString text;
  switch (report.Ending) {
    case HuntEnding::Completed:
      text = QString("%1 of %2 done: %3 in %4.")
                 .arg(report.RunsDone)
                 .arg(QString::fromStdString(Counted(report.RunsTotal, "run", "runs")))
                 .arg(QString::fromStdString(Counted(report.Findings.size(), "finding", "findings")))
                 .arg(QString::fromStdString(
                     Counted(static_cast<std::uint64_t>(buckets_->rowCount()), "bucket", "buckets")));
      break;
    case HuntEnding::Cancelled:
      text = QString(
                 "Cancelled after %1 of %2 runs: the findings so far are kept, and the same "
                 "hunt goes on with the runs left.")
                 .arg(report.RunsDone)
                 .arg(report.RunsTotal);
      break;
    default:
      text = QString::fromStdString(report.Message);
      break;
  }
  for (const std::string& note : report.Notes) text += "\n" + QString::fromStdString(note);
  if (!report.SitesUnavailable.empty()) {
    text += "\nCrash sites cannot be read here (" +
            QString::fromStdString(report.SitesUnavailable) +
            "): crashes are sorted by outcome, code and any sanitizer's report alone.";
  }
  status_->setText(text);
  if (report.Ending == HuntEnding::CannotStart || report.Ending == HuntEnding::Refused) {
    folder_.clear();
    choicesPanel_->setEnabled(true);
    start_->setEnabled(true);
    cancel_->setText("Cancel");
    Boxes().ShowInformation(text);
  }
}

void HuntDialog::LoadChosen() {
  const QList<QTableWidgetItem*> chosen = buckets_->selectedItems();
  if (chosen.isEmpty() || folder_.empty()) return;
  const std::uint64_t bucket = buckets_->item(chosen.front()->row(), 0)->text().toULongLong();
  for (const BucketRow& row : BucketTable(findings_)) {
    if (row.Bucket != bucket) continue;
    std::string file = row.Narrowed;
    if (file.empty()) {
      for (const Finding& finding : findings_)
        if (finding.Run == row.FirstRun) file = finding.Combos;
    }
    chosenRows_ = folder_ + "/" + file;
    accept();
    return;
  }
}

void HuntDialog::reject() {
  if (!Running()) {
    QDialog::reject();
    return;
  }
  work_.Cancel();
  cancel_->setEnabled(false);
  status_->setText("Cancelling: ending the runs going on...");
}

}  // namespace glitchmill::ui
