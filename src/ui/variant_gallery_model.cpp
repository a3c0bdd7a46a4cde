#include "ui/variant_gallery_model.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "platform/path_parts.h"

namespace glitchmill::ui {
namespace {

std::int64_t BytesOf(const QPixmap& pixmap) {
  return pixmap.isNull() ? 0 : std::int64_t{pixmap.width()} * pixmap.height() * 4;
}

// A tile in place of a picture no decoder gave: framed, saying why, so that it is not mistaken
// for a picture still coming.
QPixmap FramedTile(QSize size, const QString& text) {
  QPixmap tile(size);
  tile.fill(QColor(0xF2, 0xF2, 0xF2));
  QPainter painter(&tile);
  QPen frame(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine);
  painter.setPen(frame);
  painter.drawRect(QRect(QPoint(1, 1), size - QSize(3, 3)));
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.drawText(tile.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
  painter.end();
  return tile;
}

}  // namespace

VariantGalleryModel::VariantGalleryModel(QSize thumbnailSize, QObject* parent)
    : QAbstractListModel(parent), thumbnailSize_(thumbnailSize) {
  DrawTiles();
}

void VariantGalleryModel::DrawTiles() {
  // Every cell keeps the thumbnail's size, pictured or not, so that the grid never jumps.
  placeholder_ = QPixmap(thumbnailSize_);
  placeholder_.fill(Qt::transparent);
  refusedTile_ = FramedTile(thumbnailSize_, "No decoder could read it");
  crashedTile_ = FramedTile(thumbnailSize_, "It crashed the decoder");
  hungTile_ = FramedTile(thumbnailSize_, "It hung the decoder");
}

int VariantGalleryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

Qt::ItemFlags VariantGalleryModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
  if (At(index.row()).Original) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString VariantGalleryModel::Caption(const Entry& entry) {
  switch (entry.Now) {
    case State::Decoding:
      return "decoding...";
    case State::Shown:
      // A decoder that gave up part way, or decoded with a warning, said so.
      return entry.Said.isEmpty() ? QString("whole") : QString("partial");
    case State::Rejected:
      return "refused";
    case State::CrashedDecoder:
      return "crashed";
    case State::HungDecoder:
      return "hung";
    case State::NotDecoded:
      return "cancelled";
  }
  return {};
}

QString VariantGalleryModel::StateText(const Entry& entry) {
  switch (entry.Now) {
    case State::Decoding:
      return "decoding...";
    case State::Shown:
      return entry.Said;  // a warning of a part decoded, or nothing
    case State::Rejected:
      return entry.Said.isEmpty() ? QString("not decoded") : entry.Said;
    case State::CrashedDecoder:
      return "crashed the decoder";
    case State::HungDecoder:
      return "hung the decoder";
    case State::NotDecoded:
      return entry.Said.isEmpty() ? QString("not decoded") : entry.Said;
  }
  return {};
}

QString VariantGalleryModel::StateText(const DecodedImage& result) {
  Entry entry;
  entry.Now = StateAfter(result.How);
  entry.Said = result.Said;
  return StateText(entry);
}

QPixmap VariantGalleryModel::Tile(const Entry& entry) const {
  switch (entry.Now) {
    case State::Shown:
      return entry.Thumbnail.isNull() ? placeholder_ : entry.Thumbnail;
    case State::Rejected:
      return refusedTile_;
    case State::CrashedDecoder:
      return crashedTile_;
    case State::HungDecoder:
      return hungTile_;
    case State::Decoding:
    case State::NotDecoded:
      break;
  }
  return placeholder_;
}

QVariant VariantGalleryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
  const QString name = QString::fromStdString(NamePart(entry.Made.CopyPath));
  switch (role) {
    case Qt::DisplayRole:
      if (entry.Original) return name + "\noriginal";
      return name + "\n" + Caption(entry) + (entry.Kept ? QString(", kept") : QString());
    case Qt::ToolTipRole: {
      QString tip;
      if (entry.Original) {
        tip = "The original: " + QString::fromStdString(entry.Made.CopyPath);
      } else {
        // What makes the same file again from the command line.
        tip = QString("%1: variant %2 of seed %3 at count %4, its own seed %5.\n"
                      "glitchmill-cli variants SOURCE --seed %3 --count %4 --runs %2 "
                      "(the form's other settings) makes it again.")
                  .arg(name)
                  .arg(entry.Made.Number)
                  .arg(entry.BatchSeed)
                  .arg(entry.DamageCount)
                  .arg(entry.Made.Seed);
      }
      const QString state = StateText(entry);
      return state.isEmpty() ? tip : tip + "\n" + Caption(entry) + ": " + state;
    }
    case Qt::DecorationRole:
      return Tile(entry);
    case Qt::ForegroundRole:
      if (entry.Now == State::CrashedDecoder || entry.Now == State::HungDecoder)
        return QBrush(QColor(0xB0, 0x00, 0x00));
      return {};
    default:
      return {};
  }
}

int VariantGalleryModel::AddOriginal(const std::string& path) {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  Entry original;
  original.Made.CopyPath = path;
  original.Original = true;
  entries_.push_back(std::move(original));
  endInsertRows();
  return row;
}

int VariantGalleryModel::AddVariants(const std::vector<Variant>& made, std::uint64_t batchSeed,
                                     std::int32_t damageCount) {
  const int first = rowCount();
  if (made.empty()) return first;
  beginInsertRows({}, first, first + static_cast<int>(made.size()) - 1);
  for (const Variant& variant : made) {
    Entry entry;
    entry.Made = variant;
    entry.BatchSeed = batchSeed;
    entry.DamageCount = damageCount;
    entry.PictureAsked = true;  // its first decoding is asked for with it
    entries_.push_back(std::move(entry));
  }
  endInsertRows();
  return first;
}

VariantGalleryModel::State VariantGalleryModel::StateAfter(DecodedImage::Ending ending) {
  switch (ending) {
    case DecodedImage::Ending::Decoded:
      return State::Shown;
    case DecodedImage::Ending::CrashedDecoder:
      return State::CrashedDecoder;
    case DecodedImage::Ending::HungDecoder:
      return State::HungDecoder;
    case DecodedImage::Ending::Rejected:
    case DecodedImage::Ending::NoDecoder:
      break;
  }
  return State::Rejected;
}

void VariantGalleryModel::SetDecoded(int row, const DecodedImage& result, QSize askedFor) {
  if (row < 0 || row >= rowCount()) return;
  Entry& entry = entries_[static_cast<std::size_t>(row)];
  // A cancel leaves the pictures being decoded then to come in after all.
  if (entry.Now == State::Decoding || entry.Now == State::NotDecoded) {
    entry.Said = result.Said;
    entry.Now = StateAfter(result.How);
  }
  if (askedFor != thumbnailSize_) {
    emit dataChanged(index(row), index(row));
    return;
  }
  entry.PictureAsked = false;
  if (entry.Now == State::Shown && result.How == DecodedImage::Ending::Decoded) {
    // Centred on a cell of the thumbnail's size.
    QPixmap cell(thumbnailSize_);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    const QImage& image = result.Image;
    painter.drawImage((cell.width() - image.width()) / 2, (cell.height() - image.height()) / 2,
                      image);
    painter.end();
    DropPicture(entry);
    entry.Thumbnail = cell;
    pictureBytes_ += BytesOf(entry.Thumbnail);
  }
  emit dataChanged(index(row), index(row));
}

int VariantGalleryModel::MarkWaitingNotDecoded() {
  int marked = 0;
  for (int row = 0; row < rowCount(); ++row) {
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    // Pictures asked again of variants already decoded are simply asked again later.
    entry.PictureAsked = false;
    if (entry.Now != State::Decoding || entry.Original) continue;
    entry.Now = State::NotDecoded;
    entry.Said = "not decoded: cancelled";
    emit dataChanged(index(row), index(row));
    ++marked;
  }
  return marked;
}

void VariantGalleryModel::SetKept(int row) {
  if (row < 0 || row >= rowCount()) return;
  entries_[static_cast<std::size_t>(row)].Kept = true;
  emit dataChanged(index(row), index(row));
}

void VariantGalleryModel::DropPicture(Entry& entry) {
  pictureBytes_ -= BytesOf(entry.Thumbnail);
  entry.Thumbnail = QPixmap();
}

void VariantGalleryModel::SetThumbnailSize(QSize size) {
  if (size == thumbnailSize_) return;
  thumbnailSize_ = size;
  for (Entry& entry : entries_) {
    DropPicture(entry);
    entry.PictureAsked = false;
  }
  DrawTiles();
  if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

std::vector<int> VariantGalleryModel::TakeRowsWantingPictures(int first, int last) {
  std::vector<int> rows;
  first = std::max(first, 0);
  last = std::min(last, rowCount() - 1);
  for (int row = first; row <= last; ++row) {
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    if (entry.Now != State::Shown || !entry.Thumbnail.isNull() || entry.PictureAsked) continue;
    entry.PictureAsked = true;
    rows.push_back(row);
  }
  return rows;
}

void VariantGalleryModel::PictureNotComing(int row) {
  if (row >= 0 && row < rowCount()) entries_[static_cast<std::size_t>(row)].PictureAsked = false;
}

void VariantGalleryModel::KeepPicturesNear(int first, int last, std::int64_t budget) {
  // From both ends inwards: the farther of the two candidates goes first.
  int low = 0;
  int high = rowCount() - 1;
  while (pictureBytes_ > budget && (low < first || high > last)) {
    const bool takeLow = low < first && (high <= last || first - low >= high - last);
    const int row = takeLow ? low++ : high--;
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    if (entry.Thumbnail.isNull()) continue;
    DropPicture(entry);
    emit dataChanged(index(row), index(row));
  }
}

}  // namespace glitchmill::ui
