#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/decoder_pool.h"
#include "variants/variant_batch.h"

namespace glitchmill::ui {

// The tiles of a gallery: the original first (once added), then the variants in the order made,
// each with what became of its decoding and, while it is near the view, its thumbnail. Shown by a
// list view in icon mode: the name under the picture and under it one word for what the decoder
// made of it; the decoder's own words are in the tooltip.
//
// Pictures are kept for the tiles near the view only, within a budget of bytes: thousands of big
// thumbnails would otherwise hold gigabytes. A tile whose picture was dropped is decoded again
// when it comes near the view (RowsWantingPictures says which).
class VariantGalleryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class State { Decoding, Shown, Rejected, CrashedDecoder, HungDecoder, NotDecoded };
  struct Entry {
    Variant Made;             // the original: its path in CopyPath, number 0
    bool Original = false;
    std::uint64_t BatchSeed = 0;
    std::int32_t DamageCount = 0;  // the corruption's count this variant was made with
    State Now = State::Decoding;
    QString Said;        // what the decoder said of it
    QPixmap Thumbnail;   // at the current size; null until decoded, or once dropped
    bool PictureAsked = false;  // a decode at the current size is on its way
    bool Kept = false;          // kept beside the source or in a folder
  };

  explicit VariantGalleryModel(QSize thumbnailSize, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The original can be looked at, not marked.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The original's tile, which goes first; returns its row (0). At most once, before variants.
  int AddOriginal(const std::string& path);
  // Variants made with `batchSeed` at `damageCount`, in one insertion (a view lays its grid out
  // again on each one, which thousands of single ones make it fall behind on). Returns the
  // first one's row.
  int AddVariants(const std::vector<Variant>& made, std::uint64_t batchSeed,
                  std::int32_t damageCount);
  int VariantCount() const { return rowCount() - (HasOriginal() ? 1 : 0); }
  bool HasOriginal() const { return !entries_.empty() && entries_.front().Original; }

  // What the decoder made of row's picture, decoded to fit `askedFor`: its first ending is its
  // state for good (one left undecoded by a cancel takes it too, since a picture being decoded
  // at the cancel still comes); its picture is kept when `askedFor` is still the thumbnails' size.
  void SetDecoded(int row, const DecodedImage& result, QSize askedFor);
  // Variants still waiting for their decoder when decoding was cancelled, or being decoded
  // then (SetDecoded still takes those). Returns how many it marked.
  int MarkWaitingNotDecoded();
  // The variant was kept: its caption says so.
  void SetKept(int row);
  const Entry& At(int row) const { return entries_[static_cast<std::size_t>(row)]; }

  QSize ThumbnailSize() const { return thumbnailSize_; }
  // Every picture is dropped: each tile is decoded again at `size` as it comes near the view.
  void SetThumbnailSize(QSize size);
  // The rows from `first` to `last` that are shown but have no picture at the current size and
  // none on its way; each is taken as asked for.
  std::vector<int> TakeRowsWantingPictures(int first, int last);
  // A picture asked for did not come (dropped from the decoder's queue): it may be asked again.
  void PictureNotComing(int row);
  // Drops the pictures farthest from rows `first` to `last` until those kept hold at most
  // `budget` bytes (the ones in that range are always kept).
  void KeepPicturesNear(int first, int last, std::int64_t budget);
  std::int64_t PictureBytes() const { return pictureBytes_; }

  // What a variant's decoding ending so makes of it.
  static State StateAfter(DecodedImage::Ending ending);
  // The one word under a tile: "whole", "partial", "refused", "crashed", "hung"...
  static QString Caption(const Entry& entry);
  // What became of the decoding in a sentence: "crashed the decoder", what it said...
  static QString StateText(const Entry& entry);
  // The same of a decoding that ended so, shown away from the grid (the larger view).
  static QString StateText(const DecodedImage& result);

 private:
  void DropPicture(Entry& entry);
  QPixmap Tile(const Entry& entry) const;
  void DrawTiles();

  QSize thumbnailSize_;
  std::vector<Entry> entries_;
  std::int64_t pictureBytes_ = 0;
  QPixmap placeholder_;
  QPixmap refusedTile_;
  QPixmap crashedTile_;
  QPixmap hungTile_;
};

}  // namespace glitchmill::ui
