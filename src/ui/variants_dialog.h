#pragma once

#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "common/cancel_flag.h"
#include "platform/scratch_folder.h"
#include "variants/variant_batch.h"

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
// it ends what it does and removes the scratch folder.
class VariantsDialog : public QDialog {
  Q_OBJECT

 public:
  // `recipe` without its seed (the dialog's seed field or the clock gives it); `decoder` is the
  // decoder program. Throws a Failure when no scratch folder can be made.
  VariantsDialog(QWidget* owner, VariantRecipe recipe, const QString& corruption,
                 const QString& decoder);
  ~VariantsDialog() override;

  // Variants being made or decoded.
  bool Running() const;
  void CancelAndCloseOwner();
  bool OwnerCloseRequested() const { return closeOwner_; }
  // After the dialog ended: the rows of the variant to load into the list, or empty. Valid until
  // the dialog goes (the scratch folder goes with it).
  const std::string& ChosenRows() const { return chosenRows_; }
  const std::string& ScratchPath() const { return scratch_->Path(); }

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Make();
  void StartBatch(int count);
  void AddVariant(const Variant& variant);
  void BatchMade(const VariantBatchReport& report);
  void Decoded(int id, const DecodedImage& result);
  void Cancel();
  void ShowStatus();
  void UpdateButtons();
  std::vector<int> ChosenRowsInOrder() const;
  void Keep(const std::optional<std::string>& folder);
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

  std::unique_ptr<CancelFlag> cancelFlag_;
  std::thread worker_;
  bool batchSeeded_ = false;
  std::uint64_t nextNumber_ = 1;
  int asked_ = 0;    // variants asked for in all batches
  int decoded_ = 0;  // variants whose decoding ended, however
  int crashed_ = 0;  // of those, the ones that crashed the decoder
  int hung_ = 0;     // and that hung it
  std::string failure_;
  std::mt19937_64 keptNames_{std::random_device{}()};
  int viewerIds_ = 0;
  std::map<int, QPointer<VariantViewer>> viewers_;
  bool closeOwner_ = false;
  std::string chosenRows_;
};

}  // namespace glitchmill::ui
