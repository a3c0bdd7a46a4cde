#include "ui/hunt_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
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
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/counted_words.h"
#include "hunt/bucket_sorting.h"
#include "hunt/bucket_reproduction.h"
#include "hunt/counting_rules.h"
#include "hunt/reproduction_line.h"
#include "narrowing/searched_rows.h"
#include "ui/modal_boxes.h"
#include "ui/plain_label.h"

namespace glitchmill::ui {
namespace {

// A label that wraps: a long refusal or program line would otherwise force the dialog wider than
// the screen.
QLabel* Wrapping(QLabel* label) {
  label->setWordWrap(true);
  return label;
}

}  // namespace

HuntDialog::HuntDialog(QWidget* owner, const QString& programLine, const QString& corruption,
                       const HuntChoices& choices, Prepare prepare)
    : WorkDialog(owner), prepare_(std::move(prepare)) {
  setObjectName("HuntDialog");
  setWindowTitle("Hunt");
  setWindowModality(Qt::WindowModal);
  // Wide enough for a signature of three frames; never forced wider than a small screen by a long
  // line (they wrap).
  resize(900, 520);
  setMinimumSize(640, 480);

  auto* layout = new QVBoxLayout(this);
  BuildChoices(programLine, corruption, choices);
  layout->addWidget(choicesPanel_);
  progress_ = new QProgressBar;
  progress_->setObjectName("HuntProgress");
  progress_->setFormat("");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = PlainLabel("Not started.", "HuntStatus");
  // The notes after a hunt (what was set for the sanitizers) are longer than the dialog is wide.
  Wrapping(status_);
  buckets_ = new QTableWidget(0, 6);
  buckets_->setObjectName("BucketTable");
  buckets_->setHorizontalHeaderLabels(
      {"Bucket", "Findings", "Outcome", "Signature", "First run", "Narrowed"});
  buckets_->horizontalHeaderItem(0)->setToolTip(
      "Buckets are numbered by their first runs, as in the findings folder.");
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
  bucketsLater_ = new QTimer(this);
  bucketsLater_->setSingleShot(true);
  bucketsLater_->setInterval(100);
  connect(bucketsLater_, &QTimer::timeout, this, &HuntDialog::ShowBuckets);

  start_ = new QPushButton("Start");
  start_->setObjectName("StartButton");
  start_->setDefault(true);
  load_ = new QPushButton("Load into list");
  load_->setObjectName("LoadIntoListButton");
  load_->setEnabled(false);
  copyLine_ = new QPushButton("Copy command line");
  copyLine_->setObjectName("CopyCommandLineButton");
  copyLine_->setToolTip(
      "Copies a line for the shell that makes the chosen bucket's file again and runs the test "
      "program on it.");
  copyLine_->setEnabled(false);
  reproduce_ = new QPushButton("Reproduce");
  reproduce_->setObjectName("ReproduceButton");
  reproduce_->setToolTip(
      "Runs the test program once on a fresh copy with the chosen bucket's rows and says whether "
      "its fault came again.");
  openFolder_ = new QPushButton("Open folder");
  openFolder_->setObjectName("OpenFolderButton");
  openFolder_->setToolTip("Shows the findings folder in the file manager.");
  cancel_ = new QPushButton("Cancel");
  cancel_->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(openFolder_);
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(load_);
  buttons->addWidget(reproduce_);
  buttons->addWidget(copyLine_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, &HuntDialog::Start);
  connect(cancel_, &QPushButton::clicked, this, &HuntDialog::reject);
  connect(load_, &QPushButton::clicked, this, &HuntDialog::LoadChosen);
  connect(copyLine_, &QPushButton::clicked, this, &HuntDialog::CopyCommandLine);
  connect(reproduce_, &QPushButton::clicked, this, &HuntDialog::Reproduce);
  connect(openFolder_, &QPushButton::clicked, this,
          [this] { Boxes().ShowFolder(QString::fromStdString(folder_)); });
  connect(buckets_, &QTableWidget::itemSelectionChanged, this, &HuntDialog::UpdateBucketButtons);
  UpdateBucketButtons();
}

void HuntDialog::BuildChoices(const QString& programLine, const QString& corruption,
                              const HuntChoices& choices) {
  choicesPanel_ = new QWidget;
  auto* form = new QFormLayout(choicesPanel_);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow("Test program:", Wrapping(PlainLabel(programLine, "ProgramLine")));
  form->addRow("Each run corrupts:", Wrapping(PlainLabel(corruption, "CorruptionSummary")));
  runs_ = new QSpinBox;
  runs_->setObjectName("RunsField");
  runs_->setRange(1, 1000000000);
  runs_->setValue(choices.Runs);
  form->addRow("Runs:", runs_);
  jobs_ = new QSpinBox;
  jobs_->setObjectName("JobsField");
  jobs_->setRange(1, 64);
  jobs_->setValue(choices.Jobs);
  form->addRow("Runs at once:", jobs_);
  when_ = new QLineEdit(QString::fromStdString(choices.WhenText));
  when_->setObjectName("WhenField");
  when_->setToolTip("crash, hang, nonzero, exit:N or output:TEXT, joined with commas");
  form->addRow("What counts:", when_);
  timeout_ = new QDoubleSpinBox;
  timeout_->setObjectName("TimeoutField");
  timeout_->setRange(0.1, 86400);
  timeout_->setDecimals(1);
  timeout_->setValue(choices.TimeoutSeconds);
  timeout_->setSuffix(" s");
  form->addRow("A run that takes longer hangs:", timeout_);
  narrow_ = new QCheckBox("Narrow each bucket");
  narrow_->setObjectName("NarrowChoice");
  narrow_->setChecked(choices.Narrow);
  form->addRow("", narrow_);
  outFolder_ = new QLineEdit(QString::fromStdString(choices.OutFolder));
  outFolder_->setObjectName("OutFolderField");
  browse_ = new QPushButton("Browse...");
  browse_->setObjectName("BrowseOutFolderButton");
  connect(browse_, &QPushButton::clicked, this, [this] {
    const auto folder = Boxes().ChooseFolder("The hunt's output folder", outFolder_->text());
    if (folder) outFolder_->setText(*folder);
  });
  auto* outRow = new QHBoxLayout;
  outRow->addWidget(outFolder_, 1);
  outRow->addWidget(browse_);
  form->addRow("Output folder:", outRow);
}

HuntChoices HuntDialog::Choices() const {
  HuntChoices choices;
  choices.Runs = runs_->value();
  choices.Jobs = jobs_->value();
  choices.WhenText = when_->text().toStdString();
  std::string problem;
  choices.When =
      CountingRules::Parse({choices.WhenText}, problem).value_or(CountingRules::Default());
  choices.TimeoutSeconds = timeout_->value();
  choices.Narrow = narrow_->isChecked();
  choices.OutFolder = outFolder_->text().toStdString();
  return choices;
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
  HuntChoices choices = Choices();
  choices.When = *rules;
  std::optional<HuntRequest> request = prepare_(choices);
  if (!request) return;
  folder_.clear();
  findings_.clear();
  request_ = *request;
  resumable_ = false;
  buckets_->setRowCount(0);
  choicesPanel_->setEnabled(false);
  start_->setEnabled(false);
  UpdateBucketButtons();
  cancel_->setText("Cancel");
  cancel_->setEnabled(true);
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
        observer.Resumed = [this](const std::vector<Finding>& known) {
          work_.Post([this, known] {
            findings_ = known;
            ShowBuckets();
          });
        };
        return std::pair(RunHunt(request, observer, &cancel), request.OutFolder);
      },
      [this](const std::pair<HuntReport, std::string>& ended) {
        folder_ = ended.second;
        Finished(ended.first);
      });
}

void HuntDialog::ShowProgress(const HuntProgress& progress) {
  if (progress.Phase == HuntPhase::CleanSource) {
    // One run of unknown length: the bar says it is busy.
    progress_->setRange(0, 0);
    status_->setText("Trying the clean source...");
    return;
  }
  if (progress.Phase == HuntPhase::Narrowing) {
    progress_->setFormat("%v of %m buckets narrowed");
    progress_->setRange(0, static_cast<int>(std::min<std::uint64_t>(progress.Buckets, INT32_MAX)));
    progress_->setValue(static_cast<int>(progress.BucketIndex - 1));
    status_->setText(
        QString("Narrowing bucket %1 (%2 of %3): %4 so far.")
            .arg(progress.Bucket)
            .arg(progress.BucketIndex)
            .arg(progress.Buckets)
            .arg(QString::fromStdString(Counted(static_cast<std::uint64_t>(progress.TestRuns),
                                                "test run", "test runs"))));
    return;
  }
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
  // The table is numbered and drawn anew from every finding: at most ten times a second, not
  // once per finding (a hunt can find thousands a minute).
  if (!bucketsLater_->isActive()) bucketsLater_->start();
}

QString HuntDialog::StackTip(const BucketRow& bucket) const {
  // The signature holds three frames; the stack its first finding's run recorded is whole here.
  QString tip = QString::fromStdString(bucket.Signature);
  for (const Finding& finding : findings_) {
    if (finding.Run != bucket.FirstRun || finding.Stack.empty()) continue;
    tip += QString("\n\nThe stack of run %1, innermost first:").arg(finding.Run);
    for (const std::string& frame : finding.Stack) tip += "\n" + QString::fromStdString(frame);
  }
  return tip;
}

std::vector<BucketRow> HuntDialog::NumberedBuckets() const {
  // Numbered by their first runs, as the findings folder numbers them once the hunt ends: a bucket
  // keeps the number it shows unless one is found in an earlier run (runs at once, or runs left by
  // a cancelled hunt) and takes its place.
  std::vector<Finding> inOrder = findings_;
  std::stable_sort(inOrder.begin(), inOrder.end(),
                   [](const Finding& a, const Finding& b) { return a.Run < b.Run; });
  NumberBuckets(inOrder);
  return BucketTable(inOrder);
}

void HuntDialog::ShowBuckets() {
  const std::vector<BucketRow> rows = NumberedBuckets();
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
      if (column == 3) item->setToolTip(StackTip(bucket));
    }
  }
}

void HuntDialog::Finished(const HuntReport& report) {
  if (OwnerCloseRequested()) {
    accept();
    return;
  }
  findings_ = report.Findings;
  bucketsLater_->stop();
  ShowBuckets();
  UpdateBucketButtons();
  cancel_->setEnabled(true);
  cancel_->setText("Close");
  // A cancelled hunt goes on with the same choices (the same campaign) where it stopped.
  resumable_ = report.Ending == HuntEnding::Cancelled;
  start_->setText(resumable_ ? "Go on" : "Start");
  start_->setEnabled(resumable_);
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
                 "Cancelled after %1 of %2 runs: the findings so far are kept; \"Go on\" "
                 "goes on with the runs left.")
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

std::optional<BucketRow> HuntDialog::ChosenBucket() const {
  const QList<QTableWidgetItem*> chosen = buckets_->selectedItems();
  if (chosen.isEmpty() || folder_.empty()) return std::nullopt;
  const std::uint64_t bucket = buckets_->item(chosen.front()->row(), 0)->text().toULongLong();
  for (const BucketRow& row : NumberedBuckets())
    if (row.Bucket == bucket) return row;
  return std::nullopt;
}

void HuntDialog::LoadChosen() {
  const std::optional<BucketRow> row = ChosenBucket();
  if (!row) return;
  chosenRows_ = folder_ + "/" + BucketRowsFile(*row, findings_);
  accept();
}

void HuntDialog::UpdateBucketButtons() {
  const bool ended = !Running() && !folder_.empty();
  const bool chosen = ended && !buckets_->selectedItems().isEmpty();
  load_->setEnabled(chosen);
  copyLine_->setEnabled(chosen);
  reproduce_->setEnabled(chosen);
  openFolder_->setEnabled(ended);
}

void HuntDialog::Reproduce() {
  const std::optional<BucketRow> row = ChosenBucket();
  if (!row || Running()) return;
  status_->setText(QString("Reproducing bucket %1...").arg(row->Bucket));
  start_->setEnabled(false);
  work_.Start(
      [row = *row, findings = findings_, folder = folder_,
       settings = request_.Campaign](const CancelFlag& cancel) {
        return ReproduceBucket(settings, folder, row, findings, &cancel);
      },
      [this, bucket = row->Bucket, shown = row->Signature](const BucketReproduction& again) {
        if (OwnerCloseRequested()) {
          accept();
          return;
        }
        UpdateBucketButtons();
        start_->setEnabled(resumable_);
        cancel_->setEnabled(true);
        QString text;
        if (!again.Failure.empty()) {
          text = QString("Bucket %1 could not be run again: %2")
                     .arg(bucket)
                     .arg(QString::fromStdString(again.Failure));
        } else if (again.Matches) {
          text = QString("Bucket %1 reproduced: %2, its own fault.")
                     .arg(bucket)
                     .arg(QString::fromStdString(again.ShownSignature));
        } else if (!again.Signature.empty()) {
          text = QString("Bucket %1 gave %2 this time, not its own %3.")
                     .arg(bucket)
                     .arg(QString::fromStdString(again.ShownSignature),
                          QString::fromStdString(shown));
        } else {
          text = QString("Bucket %1 did not count this time: the program %2.")
                     .arg(bucket)
                     .arg(QString::fromStdString(again.Described));
        }
        status_->setText(text);
      });
  UpdateBucketButtons();
}

void HuntDialog::CopyCommandLine() {
  const std::optional<BucketRow> row = ChosenBucket();
  if (!row) return;
  // The command line program installed beside this one, by its path where it is there.
  QString cli = QCoreApplication::applicationDirPath() + "/glitchmill-cli";
#ifdef _WIN32
  cli += ".exe";
#endif
  const std::string called = QFileInfo::exists(cli) ? cli.toStdString() : "glitchmill-cli";
  const std::string line = ReproductionLine(*row, findings_, folder_, request_.Campaign, called);
  QGuiApplication::clipboard()->setText(QString::fromStdString(line));
  status_->setText("Copied: " + QString::fromStdString(line));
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
