#include "ui/variants_dialog.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <charconv>

#include "common/counted_words.h"
#include "common/failure.h"
#include "platform/folder_removal.h"
#include "platform/path_parts.h"
#include "ui/decoder_pool.h"
#include "ui/marked_frame_delegate.h"
#include "ui/modal_boxes.h"
#include "ui/plain_label.h"
#include "ui/variant_gallery_model.h"
#include "ui/variant_viewer.h"
#include "variants/variant_keeping.h"

namespace glitchmill::ui {
namespace {

const QSize kThumbnail(160, 120);
// The larger view's picture is decoded to fit this; the wheel zooms it further.
const QSize kLargeView(2560, 2560);
// Longer than any decoder takes on a picture at these sizes, even on a slow machine.
constexpr std::chrono::milliseconds kDecoderHangs{5000};

QString FormatsRead() {
  QStringList formats;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    formats << QString::fromLatin1(format);
  return formats.join(", ");
}

std::optional<std::uint64_t> SeedIn(const QString& text) {
  const std::string digits = text.trimmed().toStdString();
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return seed;
}

// The folder part of `path` without its closing separator.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderPart(path);
  if (folder.empty()) return ".";
  if (folder.size() > 1 && PathSeparators().find(folder.back()) != std::string_view::npos &&
      folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

}  // namespace

VariantsDialog::VariantsDialog(QWidget* owner, VariantRecipe recipe, const QString& corruption,
                               const QString& decoder)
    : WorkDialog(owner),
      recipe_(std::move(recipe)),
      scratch_(std::make_unique<ScratchFolder>("glitchmill-variants-")) {
  setObjectName("VariantsDialog");
  setWindowTitle("Variants");
  setWindowModality(Qt::WindowModal);
  resize(820, 600);
  copiesFolder_ = scratch_->Path() + "/copies";
  const std::string decodedFolder = scratch_->Path() + "/decoded";
  if (!MakeFolder(copiesFolder_) || !MakeFolder(decodedFolder))
    throw Failure(kInOutErrorKind, "Cannot create a folder in " + scratch_->Path());
  pool_ = new DecoderPool(decoder, std::max(1, QThread::idealThreadCount()), kDecoderHangs,
                          QString::fromStdString(decodedFolder), this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(BuildChoices(corruption));
  layout->addWidget(BuildGallery(), 1);
  progress_ = new QProgressBar;
  progress_->setObjectName("VariantsProgress");
  progress_->setFormat("%v of %m variants");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = PlainLabel("Not made yet.", "VariantsStatus");
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addLayout(BuildButtons());
  UpdateButtons();
}

QFormLayout* VariantsDialog::BuildChoices(const QString& corruption) {
  auto* form = new QFormLayout;
  form->addRow("Source:", PlainLabel(QString::fromStdString(recipe_.SourcePath), "SourceLine"));
  form->addRow("Each variant corrupts:", PlainLabel(corruption, "CorruptionSummary"));
  form->addRow("Thumbnails for:", PlainLabel(FormatsRead(), "FormatsRead"));
  count_ = new QSpinBox;
  count_->setObjectName("VariantCountField");
  count_->setRange(1, 10000);
  count_->setValue(24);
  seed_ = new QLineEdit;
  seed_->setObjectName("SeedField");
  seed_->setPlaceholderText("a new one");
  seed_->setToolTip("The batch's seed: variant K is glitchmill-cli variants --seed SEED's K.");
  auto* choices = new QHBoxLayout;
  choices->addWidget(count_);
  choices->addWidget(new QLabel("Seed:"));
  choices->addWidget(seed_, 1);
  form->addRow("Variants:", choices);
  return form;
}

QListView* VariantsDialog::BuildGallery() {
  model_ = new VariantGalleryModel(kThumbnail, this);
  gallery_ = new QListView;
  gallery_->setObjectName("VariantGallery");
  gallery_->setModel(model_);
  gallery_->setViewMode(QListView::IconMode);
  gallery_->setMovement(QListView::Static);
  gallery_->setResizeMode(QListView::Adjust);
  gallery_->setIconSize(kThumbnail);
  gallery_->setGridSize(QSize(kThumbnail.width() + 24, kThumbnail.height() + 52));
  gallery_->setUniformItemSizes(true);
  gallery_->setWordWrap(true);
  gallery_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gallery_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A marked variant is framed, its picture untinted: colour is what is judged.
  gallery_->setItemDelegate(new MarkedFrameDelegate(gallery_));
  gallery_->installEventFilter(this);
  connect(gallery_, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenViewer(index.row()); });
  connect(gallery_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &VariantsDialog::UpdateButtons);
  return gallery_;
}

QHBoxLayout* VariantsDialog::BuildButtons() {
  const auto button = [](const char* text, const char* name) {
    auto* made = new QPushButton(text);
    made->setObjectName(name);
    return made;
  };
  make_ = button("Make", "MakeButton");
  make_->setDefault(true);
  more_ = button("More", "MoreButton");
  keep_ = button("Keep", "KeepButton");
  keep_->setToolTip("Writes each chosen variant beside the source, with its rows.");
  keepIn_ = button("Keep in...", "KeepInButton");
  load_ = button("Load into list", "LoadIntoListButton");
  cancel_ = button("Cancel", "CancelButton");
  auto* close = button("Close", "CloseButton");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* each : {make_, more_, keep_, keepIn_, load_}) buttons->addWidget(each);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(close);

  connect(make_, &QPushButton::clicked, this, &VariantsDialog::Make);
  connect(more_, &QPushButton::clicked, this, [this] { StartBatch(count_->value()); });
  connect(keep_, &QPushButton::clicked, this, [this] { Keep(std::nullopt); });
  connect(keepIn_, &QPushButton::clicked, this, [this] {
    const auto folder = Boxes().ChooseFolder("Keep the chosen variants in",
                                             QString::fromStdString(FolderOf(recipe_.SourcePath)));
    if (folder) Keep(folder->toStdString());
  });
  connect(load_, &QPushButton::clicked, this, &VariantsDialog::LoadChosen);
  connect(cancel_, &QPushButton::clicked, this, &VariantsDialog::Cancel);
  connect(close, &QPushButton::clicked, this, &VariantsDialog::reject);
  return buttons;
}

VariantsDialog::~VariantsDialog() {
  StopWork();
  // The decoders end before the folder they read from goes.
  delete pool_;
  pool_ = nullptr;
  // Thousands of big copies take seconds to remove: the window does not wait for them.
  RemoveFolderLater(std::move(scratch_));
}

bool VariantsDialog::Running() const {
  return work_.Running() || (pool_ != nullptr && pool_->Outstanding() > 0);
}

void VariantsDialog::Make() {
  if (!SayWhyNot(count_->value())) return;
  if (!seed_->text().trimmed().isEmpty()) {
    const auto seed = SeedIn(seed_->text());
    if (!seed) {
      Boxes().ShowInformation("The seed is a whole number from 0 to 18446744073709551615.");
      return;
    }
    recipe_.BatchSeed = *seed;
  } else {
    recipe_.BatchSeed = SeedFromClock();
    seed_->setText(QString::number(recipe_.BatchSeed));
  }
  batchSeeded_ = true;
  seed_->setReadOnly(true);
  StartBatch(count_->value());
}

bool VariantsDialog::SayWhyNot(int count) {
  const std::string problem =
      VariantBatchProblem(recipe_, copiesFolder_, static_cast<std::uint64_t>(count));
  if (problem.empty()) return true;
  Boxes().ShowInformation(QString::fromStdString(problem));
  return false;
}

void VariantsDialog::StartBatch(int count) {
  if (work_.Running() || !batchSeeded_) return;
  if (!SayWhyNot(count)) return;
  const std::uint64_t first = nextNumber_;
  nextNumber_ += static_cast<std::uint64_t>(count);
  asked_ += count;
  failure_.clear();
  work_.Start(
      [this, first, count](const CancelFlag& cancel) {
        return MakeVariants(
            recipe_, first, static_cast<std::uint64_t>(count), copiesFolder_,
            [this](const Variant& variant) {
              work_.Post([this, variant] { AddVariant(variant); });
            },
            &cancel);
      },
      [this](const VariantBatchReport& report) { BatchMade(report); });
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::AddVariant(const Variant& variant) {
  const int row = model_->Add(variant);
  pool_->Decode(QString::fromStdString(variant.CopyPath), kThumbnail, DecodePriority::InTurn,
                [this, row](const DecodedImage& result) { ThumbnailDecoded(row, result); });
  ShowStatus();
}

void VariantsDialog::BatchMade(const VariantBatchReport& report) {
  // What was asked for and not made is no longer waited for.
  asked_ = model_->rowCount();
  failure_ = report.Failure;
  if (!failure_.empty()) Boxes().ShowInformation(QString::fromStdString(failure_));
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::ThumbnailDecoded(int row, const DecodedImage& result) {
  model_->SetDecoded(row, result);
  ++decoded_;
  crashed_ += result.How == DecodedImage::Ending::CrashedDecoder ? 1 : 0;
  hung_ += result.How == DecodedImage::Ending::HungDecoder ? 1 : 0;
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::Cancel() {
  work_.Cancel();
  pool_->DropWaiting();
  // Those dropped are done with, not decoded; the ones being decoded still come.
  cancelled_ += model_->MarkWaitingNotDecoded() - pool_->Outstanding();
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::ShowStatus() {
  progress_->setRange(0, std::max(1, asked_));
  progress_->setValue(decoded_ + cancelled_);
  QString text = QString("%1 of %2 made, %3 decoded")
                     .arg(model_->rowCount())
                     .arg(QString::fromStdString(
                         Counted(static_cast<std::uint64_t>(asked_), "variant", "variants")))
                     .arg(decoded_);
  if (cancelled_ > 0) text += QString(", %1 not decoded (cancelled)").arg(cancelled_);
  if (crashed_ > 0) text += QString("; %1 crashed the decoder").arg(crashed_);
  if (hung_ > 0) text += QString("; %1 hung the decoder").arg(hung_);
  text += ".";
  if (batchSeeded_) text += QString(" Seed %1.").arg(recipe_.BatchSeed);
  status_->setText(text);
}

void VariantsDialog::UpdateButtons() {
  const bool making = work_.Running();
  const int chosen = static_cast<int>(ChosenRowsInOrder().size());
  make_->setEnabled(!batchSeeded_);
  count_->setEnabled(!making);
  more_->setEnabled(batchSeeded_ && !making);
  keep_->setEnabled(chosen > 0);
  keepIn_->setEnabled(chosen > 0);
  load_->setEnabled(chosen == 1);
  cancel_->setEnabled(Running());
}

std::vector<int> VariantsDialog::ChosenRowsInOrder() const {
  std::vector<int> rows;
  for (const QModelIndex& index : gallery_->selectionModel()->selectedIndexes())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool VariantsDialog::Keep(const std::optional<std::string>& chosenFolder) {
  const std::string folder = chosenFolder.value_or(FolderOf(recipe_.SourcePath));
  QStringList kept;
  QStringList already;
  try {
    for (int row : ChosenRowsInOrder()) {
      // Kept once in a folder: a second Keep there makes no second copy.
      std::map<std::string, std::string>& keptIn = keptAs_[row];
      if (const auto done = keptIn.find(folder); done != keptIn.end()) {
        already << QString::fromStdString(NamePart(done->second));
        continue;
      }
      const KeptVariant copy = KeepVariant(model_->At(row).Made, folder, keptNames_);
      keptIn[folder] = copy.CopyPath;
      kept << QString::fromStdString(NamePart(copy.CopyPath));
    }
  } catch (...) {
    const QString why = QString::fromStdString(CurrentExceptionAsFailure().Message());
    Boxes().ShowInformation(
        kept.isEmpty() ? why : QString("Kept %1; then: %2").arg(kept.join(", "), why));
    return false;
  }
  QString text;
  if (!kept.isEmpty())
    text = QString("Kept %1 in %2, each with its rows (NAME.cmb).")
               .arg(kept.join(", "), QString::fromStdString(folder));
  if (!already.isEmpty())
    text += QString(text.isEmpty() ? "" : " ") + "Kept already: " + already.join(", ") + ".";
  status_->setText(text);
  return true;
}

bool VariantsDialog::MayClose() {
  int unkept = 0;
  for (int row : ChosenRowsInOrder()) {
    const auto kept = keptAs_.find(row);
    unkept += kept == keptAs_.end() || kept->second.empty() ? 1 : 0;
  }
  if (unkept == 0) return true;
  const std::optional<bool> keep = Boxes().KeepOrDiscard(
      unkept == 1 ? QString("1 marked variant is not kept. Keep it before closing?")
                  : QString("%1 marked variants are not kept. Keep them before closing?")
                        .arg(unkept));
  if (!keep) return false;
  return !*keep || Keep(std::nullopt);
}

void VariantsDialog::LoadChosen() {
  const std::vector<int> rows = ChosenRowsInOrder();
  if (rows.size() != 1 || !MayClose()) return;
  chosenRows_ = model_->At(rows.front()).Made.RowsPath;
  StopWork();
  accept();
}

void VariantsDialog::OpenViewer(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const Variant& variant = model_->At(row).Made;
  auto* viewer = new VariantViewer(this, QString::fromStdString(NamePart(variant.CopyPath)));
  // The user waits for this one: it goes before the thumbnails still waiting. The viewer may be
  // closed by then.
  pool_->Decode(QString::fromStdString(variant.CopyPath), kLargeView, DecodePriority::First,
                [viewer = QPointer<VariantViewer>(viewer)](const DecodedImage& result) {
                  if (viewer == nullptr) return;
                  if (result.How == DecodedImage::Ending::Decoded) {
                    viewer->ShowImage(result.Image, result.Said);
                    return;
                  }
                  VariantGalleryModel::Entry entry;
                  entry.Now = VariantGalleryModel::StateAfter(result.How);
                  entry.Said = result.Said;
                  viewer->ShowState(VariantGalleryModel::StateText(entry));
                });
  viewer->show();
}

bool VariantsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != gallery_ || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() != Qt::NoModifier) return QDialog::eventFilter(watched, event);
  const QModelIndex current = gallery_->currentIndex();
  switch (key->key()) {
    case Qt::Key_Space:
      // Marks or unmarks the current variant, leaving the others as they are.
      if (!current.isValid()) break;
      gallery_->selectionModel()->select(current, QItemSelectionModel::Toggle);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // Moves the current variant without unmarking the others: the view's own move with Ctrl,
      // which leaves the marks alone (Shift+arrows still extend them).
      QKeyEvent moved(QEvent::KeyPress, key->key(), Qt::ControlModifier, key->text());
      QCoreApplication::sendEvent(gallery_, &moved);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!current.isValid()) break;
      OpenViewer(current.row());
      return true;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void VariantsDialog::StopWork() {
  work_.CancelAndWait();
  if (pool_ != nullptr) pool_->DropWaiting();
}

void VariantsDialog::reject() {
  // Close, Escape and the title bar's close come here; closing the main window does not ask.
  if (!OwnerCloseRequested() && !MayClose()) return;
  StopWork();
  QDialog::reject();
}

}  // namespace glitchmill::ui
