#pragma once

#include <QImage>
#include <QPointer>
#include <memory>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "platform/scratch_folder.h"
#include "ui/background_work.h"
#include "ui/modal_boxes.h"
#include "ui/work_dialog.h"
#include "variants/variant_batch.h"

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace glitchmill::ui {

class DecoderPool;
class VariantGalleryModel;
struct DecodedImage;
class VariantViewer;

// A gallery of variants of one source: corrupted copies made in a private scratch folder, each
// with a seed of its own, shown as thumbnails as soon as each is decoded (out of the window's
// process: see DecoderPool), after the original decoded the same way. The user marks the good
// ones and keeps them beside the source or in a folder, loads one's rows into the combination
// list, writes a contact sheet of them, or asks for more, with more or less damage. Window-modal;
// closing it ends what it does and removes the scratch folder (asking first about marked
// variants not kept), and closing the window behind closes it first.
class VariantsDialog : public WorkDialog {
  Q_OBJECT

 public:
  // `recipe` without its seed (the dialog's seed field or the clock gives it); its count is the
  // damage field's first value. `decoder` is the decoder program. Throws a Failure when no
  // scratch folder can be made.
  VariantsDialog(QWidget* owner, VariantRecipe recipe, const QString& decoder);
  ~VariantsDialog() override;

  // Variants being made or decoded.
  bool Running() const;
  // The gallery ends its work at once and closes before the window does.
  bool KeepsOwnerOpen() const override { return true; }
  // After the dialog ended: the rows of the variant to load into the list, or empty. Valid until
  // the dialog goes (the scratch folder goes with it).
  const std::string& ChosenRows() const { return chosenRows_; }
  const std::string& ScratchPath() const { return scratch_->Path(); }

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One press of Make or More: its variants, numbered on from the batches before, all share
  // the seed and are made at this damage.
  struct Batch {
    std::uint64_t First = 0;
    std::uint64_t Count = 0;
    std::int32_t DamageCount = 0;
  };

  QFormLayout* BuildChoices();
  QListView* BuildGallery();
  QHBoxLayout* BuildButtons();
  VariantRecipe RecipeAtDamage() const;
  void Make();
  void StartBatch(int count);
  // Says, in a box, why `count` variants cannot be made (an empty source, a full scratch disk);
  // true when they can.
  bool SayWhyNot(int count);
  void AddVariant(const Variant& variant);
  // Puts the variants made since the last time into the grid, all at once.
  void FlushVariants();
  void BatchMade(const VariantBatchReport& report);
  void ThumbnailDecoded(int row, const DecodedImage& result, QSize askedFor);
  void Cancel();
  void ShowStatus();
  QString BatchesText() const;
  void UpdateButtons();
  std::vector<int> ChosenRowsInOrder() const;
  // Keeps `rows`' variants; false when one could not be kept (said).
  bool Keep(const std::optional<std::string>& folder, const std::vector<int>& rows);
  // Before the gallery goes with its variants: where marked variants are not kept, asks whether to
  // keep them; false when the user chose to stay.
  bool MayClose();
  void LoadChosen();
  void WriteContactSheet();
  void ComposeContactSheet(const std::vector<int>& rows, const std::string& path);

  // The tiles in view, first and last (last < first when none is).
  std::pair<int, int> RowsInView() const;
  // Asks, soon and once however often called, for the pictures of the tiles near the view, and
  // drops those far from it.
  void SchedulePictures();
  void AskForPictures();
  void SetThumbnailWidth(int width);

  void OpenViewer(int row);
  void ShowViewerRow();
  void StepViewer(int by);
  void StopWork();

  VariantRecipe recipe_;
  std::vector<Batch> batches_;
  std::unique_ptr<ScratchFolder> scratch_;
  std::string copiesFolder_;
  DecoderPool* pool_;
  VariantGalleryModel* model_;
  QListView* gallery_;
  QLabel* corruption_;
  QSpinBox* count_;
  QSpinBox* damage_;
  QLineEdit* seed_;
  QSlider* thumbnailWidth_;
  QProgressBar* progress_;
  QLabel* status_;
  QPushButton* make_;
  QPushButton* more_;
  QPushButton* keep_;
  QPushButton* keepIn_;
  QPushButton* load_;
  QPushButton* sheet_;
  QPushButton* cancel_;
  QTimer* flush_;
  QTimer* pictures_;
  QPointer<VariantViewer> viewer_;
  int viewerRow_ = -1;
  std::uint64_t viewerAsks_ = 0;  // the viewer shows the answer to the latest only
  bool originalLargeAsked_ = false;
  QImage originalLarge_;
  QString originalLargeWhy_;
  FileDialog sheetDialog_;

  BackgroundWork work_{this};
  bool batchSeeded_ = false;
  std::uint64_t nextNumber_ = 1;
  std::vector<Variant> waitingForGrid_;  // made, not in the grid yet
  int made_ = 0;     // variants made in all batches
  int asked_ = 0;    // variants asked for in all batches
  int decoded_ = 0;  // variants whose decoding ended, however
  int cancelled_ = 0;  // variants left undecoded by a cancel
  int crashed_ = 0;  // of those, the ones that crashed the decoder
  int hung_ = 0;     // and that hung it
  std::string failure_;
  std::mt19937_64 keptNames_{std::random_device{}()};
  // row -> folder -> the name its variant was kept under there
  std::map<int, std::map<std::string, std::string>> keptAs_;
  std::string chosenRows_;
};

}  // namespace glitchmill::ui
