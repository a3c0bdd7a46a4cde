#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <vector>

#include "ui/decoder_pool.h"
#include "variants/variant_batch.h"

namespace glitchmill::ui {

// The variants of a gallery, in the order made: each with its thumbnail once decoded, or what
// became of its decoding. Shown by a list view in icon mode: the name under the picture, and
// under it what the decoder said when it said something.
class VariantGalleryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class State { Decoding, Shown, Rejected, CrashedDecoder, HungDecoder, NotDecoded };
  struct Entry {
    Variant Made;
    State Now = State::Decoding;
    QPixmap Thumbnail;
    QString Said;
  };

  explicit VariantGalleryModel(QSize thumbnailSize, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Returns the new variant's row.
  int Add(const Variant& variant);
  void SetDecoded(int row, const DecodedImage& result);
  // Variants still waiting for their decoder when decoding was cancelled.
  // Returns how many it marked.
  int MarkWaitingNotDecoded();
  const Entry& At(int row) const { return entries_[static_cast<std::size_t>(row)]; }
  // What a variant's decoding ending so makes of it.
  static State StateAfter(DecodedImage::Ending ending);
  // The text under a variant's picture, as shown: "crashed the decoder", what it said...
  static QString StateText(const Entry& entry);

 private:
  QSize thumbnailSize_;
  std::vector<Entry> entries_;
  QPixmap placeholder_;
};

}  // namespace glitchmill::ui
