#pragma once

#include <memory>
#include <map>
#include <optional>
#include <random>

#include "platform/scratch_folder.h"
#include "ui/background_work.h"
#include "ui/work_dialog.h"
#include "variants/variant_batch.h"

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace glitchmill::ui {

class DecoderPool;
class VariantGalleryModel;
struct DecodedImage;
class VariantViewer;

// A gallery of variants of one source: corrupted copies made in a private scratch folder, each
// with a seed of its own, shown as thumbnails as soon as each is decoded (out of the window's
// process: see DecoderPool). The user marks the good ones and keeps them beside the source or in
// a folder, loads one's rows into the combination list, or asks for more. Window-modal; closing
// it ends what it does and removes the scratch folder, and closing the window behind closes it
// first.
class VariantsDialog : public WorkDialog {
  Q_OBJECT

 public:
  // `recipe` without its seed (the dialog's seed field or the clock gives it); `decoder` is the
  // decoder program. Throws a Failure when no scratch folder can be made.
  VariantsDialog(QWidget* owner, VariantRecipe recipe, const QString& corruption,
                 const QString& decoder);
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
  QFormLayout* BuildChoices(const QString& corruption);
  QListView* BuildGallery();
  QHBoxLayout* BuildButtons();
  void Make();
  void StartBatch(int count);
  // Says, in a box, why `count` variants cannot be made (an empty source, a full scratch disk);
  // true when they can.
  bool SayWhyNot(int count);
  void AddVariant(const Variant& variant);
  void BatchMade(const VariantBatchReport& report);
  void ThumbnailDecoded(int row, const DecodedImage& result);
  void Cancel();
  void ShowStatus();
  void UpdateButtons();
  std::vector<int> ChosenRowsInOrder() const;
  // Keeps the marked variants; false when one could not be kept (said).
  bool Keep(const std::optional<std::string>& folder);
  // Before the gallery goes with its variants: where marked variants are not kept, asks whether to
  // keep them; false when the user chose to stay.
  bool MayClose();
  void LoadChosen();
  void OpenViewer(int row);
  void StopWork();

  VariantRecipe recipe_;
  std::unique_ptr<ScratchFolder> scratch_;
  std::string copiesFolder_;
  DecoderPool* pool_;
  VariantGalleryModel* model_;
  QListView* gallery_;
  QSpinBox* count_;
  QLineEdit* seed_;
  QProgressBar* progress_;
  QLabel* status_;
  QPushButton* make_;
  QPushButton* more_;
  QPushButton* keep_;
  QPushButton* keepIn_;
  QPushButton* load_;
  QPushButton* cancel_;

  BackgroundWork work_{this};
  bool batchSeeded_ = false;
  std::uint64_t nextNumber_ = 1;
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
