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
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>

#include "common/counted_words.h"
#include "common/failure.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/folder_removal.h"
#include "platform/path_parts.h"
#include "ui/contact_sheet.h"
#include "ui/corruption_summary.h"
#include "ui/decoder_pool.h"
#include "ui/marked_frame_delegate.h"
#include "ui/modal_boxes.h"
#include "ui/plain_label.h"
#include "ui/variant_gallery_model.h"
#include "ui/variant_viewer.h"
#include "variants/variant_keeping.h"

namespace glitchmill::ui {
namespace {

// Thumbnails are 4:3 boxes this wide at first; the slider sets from kNarrowest to kWidest.
constexpr int kFirstWidth = 160;
constexpr int kNarrowest = 96;
constexpr int kWidest = 512;
QSize ThumbnailBox(int width) { return {width, width * 3 / 4}; }
// Room for the two lines of the caption, and the frame of a marked tile around them.
QSize GridCell(QSize thumbnail) { return thumbnail + QSize(24, 58); }
// The pixels of the thumbnails kept near the view: 3,000 variants at 512 px would hold 2.3 GB.
constexpr std::int64_t kPictureBudget = std::int64_t{96} << 20;
// How long made variants wait to go into the grid together.
constexpr int kFlushMs = 100;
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

VariantsDialog::VariantsDialog(QWidget* owner, VariantRecipe recipe, const QString& decoder)
    : WorkDialog(owner),
      recipe_(std::move(recipe)),
      scratch_(std::make_unique<ScratchFolder>("glitchmill-variants-")) {
  setObjectName("VariantsDialog");
  setWindowTitle("Variants");
  setWindowModality(Qt::WindowModal);
  resize(900, 640);
  copiesFolder_ = scratch_->Path() + "/copies";
  const std::string decodedFolder = scratch_->Path() + "/decoded";
  if (!MakeFolder(copiesFolder_) || !MakeFolder(decodedFolder))
    throw Failure(kInOutErrorKind, "Cannot create a folder in " + scratch_->Path());
  pool_ = new DecoderPool(decoder, std::max(1, QThread::idealThreadCount()), kDecoderHangs,
                          QString::fromStdString(decodedFolder), this);
  flush_ = new QTimer(this);
  flush_->setSingleShot(true);
  flush_->setInterval(kFlushMs);
  connect(flush_, &QTimer::timeout, this, &VariantsDialog::FlushVariants);
  pictures_ = new QTimer(this);
  pictures_->setSingleShot(true);
  pictures_->setInterval(0);
  connect(pictures_, &QTimer::timeout, this, &VariantsDialog::AskForPictures);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(BuildChoices());
  layout->addWidget(BuildGallery(), 1);
  progress_ = new QProgressBar;
  progress_->setObjectName("VariantsProgress");
  progress_->setFormat("%v of %m variants");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = PlainLabel("Not made yet.", "VariantsStatus");
  status_->setWordWrap(true);
  // The seed and the names in it can be copied.
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addLayout(BuildButtons());

  // The original first, decoded as the variants are, to compare them with.
  const int original = model_->AddOriginal(recipe_.SourcePath);
  const QSize box = model_->ThumbnailSize();
  pool_->Decode(QString::fromStdString(recipe_.SourcePath), box, DecodePriority::First,
                [this, original, box](const DecodedImage& result) {
                  model_->SetDecoded(original, result, box);
                  UpdateButtons();
                });
  sheetDialog_.Title = "Write a contact sheet";
  sheetDialog_.Filters = {"PNG pictures (*.png)"};
  sheetDialog_.FileName = QString::fromStdString(
      FolderOf(recipe_.SourcePath) + "/" +
      NamePart(recipe_.SourcePath).substr(
          0, NamePart(recipe_.SourcePath).size() - ExtensionPart(recipe_.SourcePath).size()) +
      "-variants.png");
  UpdateButtons();
}

QFormLayout* VariantsDialog::BuildChoices() {
  auto* form = new QFormLayout;
  form->addRow("Source:", PlainLabel(QString::fromStdString(recipe_.SourcePath), "SourceLine"));
  corruption_ = PlainLabel(CorruptionSummary(recipe_.Corruption), "CorruptionSummary");
  form->addRow("Each variant corrupts:", corruption_);
  form->addRow("Thumbnails for:", PlainLabel(FormatsRead(), "FormatsRead"));
  count_ = new QSpinBox;
  count_->setObjectName("VariantCountField");
  count_->setRange(1, 10000);
  count_->setValue(24);
  damage_ = new QSpinBox;
  damage_->setObjectName("DamageCountField");
  damage_->setRange(kLowestRunCount, kHighestRunCount);
  damage_->setValue(recipe_.Corruption.Settings.Count);
  damage_->setToolTip(
      "How many times each variant is corrupted (the count), for the next Make or More.");
  connect(damage_, &QSpinBox::valueChanged, this,
          [this] { corruption_->setText(CorruptionSummary(RecipeAtDamage().Corruption)); });
  seed_ = new QLineEdit;
  seed_->setObjectName("SeedField");
  seed_->setPlaceholderText("a new one");
  seed_->setToolTip(
      "The batch's seed: variant K at count C is variant K of glitchmill-cli variants "
      "--seed SEED --count C.");
  auto* choices = new QHBoxLayout;
  choices->addWidget(count_);
  choices->addWidget(new QLabel("Count each:"));
  choices->addWidget(damage_);
  choices->addWidget(new QLabel("Seed:"));
  choices->addWidget(seed_, 1);
  form->addRow("Variants:", choices);
  thumbnailWidth_ = new QSlider(Qt::Horizontal);
  thumbnailWidth_->setObjectName("ThumbnailSizeSlider");
  thumbnailWidth_->setRange(kNarrowest, kWidest);
  thumbnailWidth_->setSingleStep(16);
  thumbnailWidth_->setPageStep(64);
  thumbnailWidth_->setValue(kFirstWidth);
  // Decoded again at the size let go at, not at each one passed on the way.
  thumbnailWidth_->setTracking(false);
  thumbnailWidth_->setToolTip("The thumbnails' width, 96 to 512 pixels.");
  connect(thumbnailWidth_, &QSlider::valueChanged, this, &VariantsDialog::SetThumbnailWidth);
  form->addRow("Thumbnail size:", thumbnailWidth_);
  return form;
}

QListView* VariantsDialog::BuildGallery() {
  const QSize box = ThumbnailBox(kFirstWidth);
  model_ = new VariantGalleryModel(box, this);
  gallery_ = new QListView;
  gallery_->setObjectName("VariantGallery");
  gallery_->setModel(model_);
  gallery_->setViewMode(QListView::IconMode);
  gallery_->setMovement(QListView::Static);
  gallery_->setResizeMode(QListView::Adjust);
  gallery_->setIconSize(box);
  gallery_->setGridSize(GridCell(box));
  gallery_->setUniformItemSizes(true);
  gallery_->setWordWrap(true);
  gallery_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gallery_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A marked variant is framed, its picture untinted: colour is what is judged.
  gallery_->setItemDelegate(new MarkedFrameDelegate(gallery_));
  gallery_->installEventFilter(this);
  gallery_->viewport()->installEventFilter(this);
  connect(gallery_, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenViewer(index.row()); });
  connect(gallery_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &VariantsDialog::UpdateButtons);
  connect(gallery_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &VariantsDialog::SchedulePictures);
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
  sheet_ = button("Contact sheet...", "ContactSheetButton");
  sheet_->setToolTip("Writes one PNG of the marked variants (of all when none is marked).");
  cancel_ = button("Cancel", "CancelButton");
  auto* close = button("Close", "CloseButton");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* each : {make_, more_, keep_, keepIn_, load_, sheet_})
    buttons->addWidget(each);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(close);

  connect(make_, &QPushButton::clicked, this, &VariantsDialog::Make);
  connect(more_, &QPushButton::clicked, this, [this] { StartBatch(count_->value()); });
  connect(keep_, &QPushButton::clicked, this, [this] { Keep(std::nullopt, ChosenRowsInOrder()); });
  connect(keepIn_, &QPushButton::clicked, this, [this] {
    const auto folder = Boxes().ChooseFolder("Keep the chosen variants in",
                                             QString::fromStdString(FolderOf(recipe_.SourcePath)));
    if (folder) Keep(folder->toStdString(), ChosenRowsInOrder());
  });
  connect(load_, &QPushButton::clicked, this, &VariantsDialog::LoadChosen);
  connect(sheet_, &QPushButton::clicked, this, &VariantsDialog::WriteContactSheet);
  connect(cancel_, &QPushButton::clicked, this, &VariantsDialog::Cancel);
  connect(close, &QPushButton::clicked, this, &VariantsDialog::reject);
  return buttons;
}

VariantsDialog::~VariantsDialog() {
  StopWork();
  if (viewer_ != nullptr) delete viewer_;
  // The decoders end before the folder they read from goes.
  delete pool_;
  pool_ = nullptr;
  // Thousands of big copies take seconds to remove: the window does not wait for them.
  RemoveFolderLater(std::move(scratch_));
}

bool VariantsDialog::Running() const {
  return work_.Running() || (pool_ != nullptr && pool_->Outstanding() > 0);
}

VariantRecipe VariantsDialog::RecipeAtDamage() const {
  VariantRecipe recipe = recipe_;
  recipe.Corruption.Settings.Count = damage_->value();
  return recipe;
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
  const VariantRecipe recipe = RecipeAtDamage();
  batches_.push_back({first, static_cast<std::uint64_t>(count), recipe.Corruption.Settings.Count});
  failure_.clear();
  work_.Start(
      [this, recipe, first, count](const CancelFlag& cancel) {
        return MakeVariants(
            recipe, first, static_cast<std::uint64_t>(count), copiesFolder_,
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
  waitingForGrid_.push_back(variant);
  ++made_;
  if (!flush_->isActive()) flush_->start();
}

void VariantsDialog::FlushVariants() {
  flush_->stop();
  std::size_t from = 0;
  while (from < waitingForGrid_.size()) {
    // A run of variants of one batch goes in at once.
    const std::uint64_t number = waitingForGrid_[from].Number;
    const auto batch = std::find_if(batches_.begin(), batches_.end(), [&](const Batch& each) {
      return number >= each.First && number < each.First + each.Count;
    });
    std::size_t to = from + 1;
    while (to < waitingForGrid_.size() && batch != batches_.end() &&
           waitingForGrid_[to].Number < batch->First + batch->Count)
      ++to;
    const std::vector<Variant> run(waitingForGrid_.begin() + static_cast<std::ptrdiff_t>(from),
                                   waitingForGrid_.begin() + static_cast<std::ptrdiff_t>(to));
    const int first = model_->AddVariants(run, recipe_.BatchSeed,
                                          batch == batches_.end() ? 0 : batch->DamageCount);
    const QSize box = model_->ThumbnailSize();
    for (std::size_t each = 0; each < run.size(); ++each) {
      const int row = first + static_cast<int>(each);
      pool_->Decode(QString::fromStdString(run[each].CopyPath), box, DecodePriority::InTurn,
                    [this, row, box](const DecodedImage& result) {
                      ThumbnailDecoded(row, result, box);
                    });
    }
    from = to;
  }
  waitingForGrid_.clear();
  ShowStatus();
}

void VariantsDialog::BatchMade(const VariantBatchReport& report) {
  FlushVariants();
  // What was asked for and not made is no longer waited for.
  asked_ = made_;
  failure_ = report.Failure;
  if (!failure_.empty()) Boxes().ShowInformation(QString::fromStdString(failure_));
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::ThumbnailDecoded(int row, const DecodedImage& result, QSize askedFor) {
  const VariantGalleryModel::State before = model_->At(row).Now;
  if (before == VariantGalleryModel::State::Decoding ||
      before == VariantGalleryModel::State::NotDecoded) {
    // Being decoded at a cancel, it was counted as cancelled until now.
    cancelled_ -= before == VariantGalleryModel::State::NotDecoded ? 1 : 0;
    ++decoded_;
    crashed_ += result.How == DecodedImage::Ending::CrashedDecoder ? 1 : 0;
    hung_ += result.How == DecodedImage::Ending::HungDecoder ? 1 : 0;
  }
  model_->SetDecoded(row, result, askedFor);
  SchedulePictures();
  ShowStatus();
  UpdateButtons();
}

void VariantsDialog::Cancel() {
  FlushVariants();
  work_.Cancel();
  pool_->DropWaiting();
  // Those dropped are done with, not decoded; the ones being decoded still come, and are
  // counted as decoded then.
  cancelled_ += model_->MarkWaitingNotDecoded();
  ShowStatus();
  UpdateButtons();
}

QString VariantsDialog::BatchesText() const {
  // "variants 1-24 at count 40, 25-48 at count 100"; one count alone is said once.
  QStringList parts;
  std::int32_t lastCount = 0;
  for (const Batch& batch : batches_) {
    if (!parts.isEmpty() && batch.DamageCount == lastCount) {
      // Batches of one count run on.
      QString& last = parts.last();
      last = last.left(last.indexOf('-') + 1) +
             QString("%1 at count %2").arg(batch.First + batch.Count - 1).arg(batch.DamageCount);
      continue;
    }
    parts << QString("%1-%2 at count %3")
                 .arg(batch.First)
                 .arg(batch.First + batch.Count - 1)
                 .arg(batch.DamageCount);
    lastCount = batch.DamageCount;
  }
  if (parts.size() == 1) return QString("count %1").arg(batches_.front().DamageCount);
  return "variants " + parts.join(", ");
}

void VariantsDialog::ShowStatus() {
  progress_->setRange(0, std::max(1, asked_));
  progress_->setValue(decoded_ + cancelled_);
  QString text = QString("%1 of %2 made, %3 decoded")
                     .arg(made_)
                     .arg(QString::fromStdString(
                         Counted(static_cast<std::uint64_t>(asked_), "variant", "variants")))
                     .arg(decoded_);
  if (cancelled_ > 0) text += QString(", %1 not decoded (cancelled)").arg(cancelled_);
  if (crashed_ > 0) text += QString("; %1 crashed the decoder").arg(crashed_);
  if (hung_ > 0) text += QString("; %1 hung the decoder").arg(hung_);
  text += ".";
  if (batchSeeded_) text += QString(" Seed %1, %2.").arg(recipe_.BatchSeed).arg(BatchesText());
  status_->setText(text);
}

void VariantsDialog::UpdateButtons() {
  const bool making = work_.Running();
  const int chosen = static_cast<int>(ChosenRowsInOrder().size());
  make_->setEnabled(!batchSeeded_);
  count_->setEnabled(!making);
  damage_->setEnabled(!making);
  more_->setEnabled(batchSeeded_ && !making);
  keep_->setEnabled(chosen > 0);
  keepIn_->setEnabled(chosen > 0);
  load_->setEnabled(chosen == 1);
  sheet_->setEnabled(model_->VariantCount() > 0);
  cancel_->setEnabled(Running());
}

std::vector<int> VariantsDialog::ChosenRowsInOrder() const {
  std::vector<int> rows;
  for (const QModelIndex& index : gallery_->selectionModel()->selectedIndexes())
    if (!model_->At(index.row()).Original) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool VariantsDialog::Keep(const std::optional<std::string>& chosenFolder,
                          const std::vector<int>& rows) {
  const std::string folder = chosenFolder.value_or(FolderOf(recipe_.SourcePath));
  QStringList kept;
  QStringList already;
  try {
    for (int row : rows) {
      // Kept once in a folder: a second Keep there makes no second copy.
      std::map<std::string, std::string>& keptIn = keptAs_[row];
      if (const auto done = keptIn.find(folder); done != keptIn.end()) {
        already << QString::fromStdString(NamePart(done->second));
        continue;
      }
      const KeptVariant copy = KeepVariant(model_->At(row).Made, folder, keptNames_);
      keptIn[folder] = copy.CopyPath;
      model_->SetKept(row);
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
  std::vector<int> unkept;
  for (int row : ChosenRowsInOrder()) {
    const auto kept = keptAs_.find(row);
    if (kept == keptAs_.end() || kept->second.empty()) unkept.push_back(row);
  }
  if (unkept.empty()) return true;
  const std::optional<bool> keep = Boxes().KeepOrDiscard(
      unkept.size() == 1
          ? QString("1 marked variant is not kept. Keep it before closing?")
          : QString("%1 marked variants are not kept. Keep them before closing?")
                .arg(unkept.size()));
  if (!keep) return false;
  return !*keep || Keep(std::nullopt, unkept);
}

void VariantsDialog::LoadChosen() {
  const std::vector<int> rows = ChosenRowsInOrder();
  if (rows.size() != 1 || !MayClose()) return;
  chosenRows_ = model_->At(rows.front()).Made.RowsPath;
  StopWork();
  accept();
}

void VariantsDialog::WriteContactSheet() {
  std::vector<int> rows = ChosenRowsInOrder();
  if (rows.empty()) {
    for (int row = 0; row < model_->rowCount(); ++row)
      if (!model_->At(row).Original) rows.push_back(row);
  }
  if (rows.empty()) return;
  const auto fitName = [](const QString& name, int) {
    const std::string text = name.toStdString();
    return QString::fromStdString(text.substr(0, text.size() - ExtensionPart(text).size()) +
                                  ".png");
  };
  if (!Boxes().ChooseFileToSave(sheetDialog_, fitName)) return;
  const std::string path = fitName(sheetDialog_.FileName, 0).toStdString();
  if (path != sheetDialog_.FileName.toStdString() && FileExists(path) &&
      !Boxes().Confirm(QString("Replace existing file \"%1\"?").arg(path.c_str())))
    return;
  sheetDialog_.FileName = QString::fromStdString(path);
  // Pictures dropped far from the view are decoded again first; the sheet is drawn once the
  // last one is in.
  const QSize box = model_->ThumbnailSize();
  auto missing = std::make_shared<int>(0);
  auto compose = [this, rows, path, missing] {
    if (--*missing == 0) ComposeContactSheet(rows, path);
  };
  ++*missing;  // held until every decode is asked for
  for (int row : rows) {
    const VariantGalleryModel::Entry& entry = model_->At(row);
    if (entry.Now != VariantGalleryModel::State::Shown || !entry.Thumbnail.isNull()) continue;
    ++*missing;
    pool_->Decode(QString::fromStdString(entry.Made.CopyPath), box, DecodePriority::First,
                  [this, row, box, compose](const DecodedImage& result) {
                    model_->SetDecoded(row, result, box);
                    compose();
                  });
  }
  status_->setText("Writing the contact sheet...");
  compose();
}

void VariantsDialog::ComposeContactSheet(const std::vector<int>& rows, const std::string& path) {
  std::vector<ContactSheetTile> tiles;
  for (int row : rows) {
    const QModelIndex index = model_->index(row);
    tiles.push_back({index.data(Qt::DecorationRole).value<QPixmap>().toImage(),
                     index.data(Qt::DisplayRole).toString()});
  }
  const QString heading = QString("%1 - seed %2, %3")
                              .arg(QString::fromStdString(NamePart(recipe_.SourcePath)))
                              .arg(recipe_.BatchSeed)
                              .arg(BatchesText());
  const QImage sheet = ContactSheet(tiles, model_->ThumbnailSize(), heading);
  try {
    // Whole or not at all: a sheet cut short never replaces one that was there.
    FileReplacement replacement(path);
    if (!sheet.save(QString::fromStdString(replacement.TemporaryPath()), "PNG"))
      throw Failure(kInOutErrorKind, "Cannot write to file " + path);
    replacement.Commit();
  } catch (...) {
    status_->setText("The contact sheet was not written.");
    Boxes().ShowInformation(QString::fromStdString(CurrentExceptionAsFailure().Message()));
    return;
  }
  status_->setText(QString("Wrote a contact sheet of %1 to %2.")
                       .arg(QString::fromStdString(Counted(rows.size(), "variant", "variants")),
                            QString::fromStdString(path)));
}

std::pair<int, int> VariantsDialog::RowsInView() const {
  const int rows = model_->rowCount();
  const QRect area = gallery_->viewport()->rect();
  // Tiles are laid out in order, left to right, then down: those in view are a run of rows.
  const auto rect = [&](int row) { return gallery_->visualRect(model_->index(row)); };
  int low = 0;
  int high = rows;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (rect(middle).bottom() < area.top()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  const int first = low;
  high = rows;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (rect(middle).top() <= area.bottom()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return {first, low - 1};
}

void VariantsDialog::SchedulePictures() {
  if (!pictures_->isActive()) pictures_->start();
}

void VariantsDialog::AskForPictures() {
  const auto [first, last] = RowsInView();
  // A screenful either side is ready before it is scrolled to.
  const int margin = std::max(8, last - first + 1);
  const QSize box = model_->ThumbnailSize();
  for (int row : model_->TakeRowsWantingPictures(first - margin, last + margin)) {
    const DecodePriority priority =
        row >= first && row <= last ? DecodePriority::First : DecodePriority::InTurn;
    pool_->Decode(QString::fromStdString(model_->At(row).Made.CopyPath), box, priority,
                  [this, row, box](const DecodedImage& result) {
                    model_->SetDecoded(row, result, box);
                    SchedulePictures();
                  });
  }
  model_->KeepPicturesNear(first - margin, last + margin, kPictureBudget);
  UpdateButtons();
}

void VariantsDialog::SetThumbnailWidth(int width) {
  const QSize box = ThumbnailBox(width);
  model_->SetThumbnailSize(box);
  gallery_->setIconSize(box);
  gallery_->setGridSize(GridCell(box));
  SchedulePictures();
}

void VariantsDialog::OpenViewer(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  if (viewer_ == nullptr) {
    viewer_ = new VariantViewer(this);
    connect(viewer_, &VariantViewer::StepRequested, this, &VariantsDialog::StepViewer);
    connect(viewer_, &VariantViewer::KeepRequested, this, [this] {
      if (viewerRow_ < 0 || model_->At(viewerRow_).Original) return;
      if (Keep(std::nullopt, {viewerRow_}) && viewer_ != nullptr) viewer_->SetKept();
    });
  }
  if (!originalLargeAsked_) {
    originalLargeAsked_ = true;
    pool_->Decode(QString::fromStdString(recipe_.SourcePath), kLargeView, DecodePriority::First,
                  [this](const DecodedImage& result) {
                    originalLarge_ = result.Image;
                    originalLargeWhy_ =
                        "The original: " + VariantGalleryModel::StateText(result);
                    if (viewer_ != nullptr) viewer_->SetOriginal(originalLarge_, originalLargeWhy_);
                  });
  }
  viewer_->SetOriginal(originalLarge_, originalLargeWhy_.isEmpty()
                                           ? QString("The original is being decoded...")
                                           : originalLargeWhy_);
  viewerRow_ = row;
  ShowViewerRow();
  viewer_->show();
  viewer_->raise();
}

void VariantsDialog::ShowViewerRow() {
  if (viewer_ == nullptr || viewerRow_ < 0 || viewerRow_ >= model_->rowCount()) return;
  const VariantGalleryModel::Entry& entry = model_->At(viewerRow_);
  const QString name = QString::fromStdString(NamePart(entry.Made.CopyPath));
  const bool kept = keptAs_.contains(viewerRow_) && !keptAs_[viewerRow_].empty();
  viewer_->ShowTile(entry.Original ? name + " (the original)" : name, !entry.Original);
  if (kept) viewer_->SetKept();
  // The gallery follows, so that closing the viewer leaves it at the tile last seen.
  gallery_->selectionModel()->setCurrentIndex(model_->index(viewerRow_),
                                              QItemSelectionModel::NoUpdate);
  const std::uint64_t ask = ++viewerAsks_;
  // The user waits for this one: it goes before the thumbnails still waiting.
  pool_->Decode(QString::fromStdString(entry.Made.CopyPath), kLargeView, DecodePriority::First,
                [this, ask](const DecodedImage& result) {
                  if (viewer_ == nullptr || ask != viewerAsks_) return;
                  if (result.How == DecodedImage::Ending::Decoded) {
                    viewer_->ShowImage(result.Image, result.Said);
                    return;
                  }
                  viewer_->ShowState(VariantGalleryModel::StateText(result));
                });
}

void VariantsDialog::StepViewer(int by) {
  const int row = std::clamp(viewerRow_ + by, 0, model_->rowCount() - 1);
  if (row == viewerRow_) return;
  viewerRow_ = row;
  ShowViewerRow();
}

bool VariantsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gallery_->viewport() && event->type() == QEvent::Resize) SchedulePictures();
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
  flush_->stop();
  if (pool_ != nullptr) pool_->DropWaiting();
}

void VariantsDialog::reject() {
  // Close, Escape and the title bar's close come here; closing the main window does not ask.
  if (!OwnerCloseRequested() && !MayClose()) return;
  StopWork();
  QDialog::reject();
}

}  // namespace glitchmill::ui
