#include "ui/variant_gallery_model.h"

#include <QBrush>
#include <QColor>
#include <QPainter>

#include "platform/path_parts.h"

namespace glitchmill::ui {

VariantGalleryModel::VariantGalleryModel(QSize thumbnailSize, QObject* parent)
    : QAbstractListModel(parent), thumbnailSize_(thumbnailSize), placeholder_(thumbnailSize) {
  // Every cell keeps the thumbnail's size, pictured or not, so that the grid never jumps.
  placeholder_.fill(Qt::transparent);
}

int VariantGalleryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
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

QVariant VariantGalleryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
  const QString name = QString::fromStdString(NamePart(entry.Made.CopyPath));
  switch (role) {
    case Qt::DisplayRole: {
      const QString state = StateText(entry);
      return state.isEmpty() ? name : name + "\n" + state;
    }
    case Qt::ToolTipRole:
      return name + "\nseed " + QString::number(entry.Made.Seed) +
             (StateText(entry).isEmpty() ? QString() : "\n" + StateText(entry));
    case Qt::DecorationRole:
      return entry.Thumbnail.isNull() ? placeholder_ : entry.Thumbnail;
    case Qt::ForegroundRole:
      if (entry.Now == State::CrashedDecoder || entry.Now == State::HungDecoder)
        return QBrush(QColor(0xB0, 0x00, 0x00));
      return {};
    default:
      return {};
  }
}

int VariantGalleryModel::Add(const Variant& variant) {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  entries_.push_back(Entry{variant, State::Decoding, {}, {}});
  endInsertRows();
  return row;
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

void VariantGalleryModel::SetDecoded(int row, const DecodedImage& result) {
  if (row < 0 || row >= rowCount()) return;
  Entry& entry = entries_[static_cast<std::size_t>(row)];
  entry.Said = result.Said;
  entry.Now = StateAfter(result.How);
  if (entry.Now == State::Shown) {
    // Centred on a cell of the thumbnail's size.
    QPixmap cell(thumbnailSize_);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    const QImage& image = result.Image;
    painter.drawImage((cell.width() - image.width()) / 2, (cell.height() - image.height()) / 2,
                      image);
    painter.end();
    entry.Thumbnail = cell;
  }
  emit dataChanged(index(row), index(row));
}

int VariantGalleryModel::MarkWaitingNotDecoded() {
  int marked = 0;
  for (int row = 0; row < rowCount(); ++row) {
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    if (entry.Now != State::Decoding) continue;
    entry.Now = State::NotDecoded;
    entry.Said = "not decoded: cancelled";
    emit dataChanged(index(row), index(row));
    ++marked;
  }
  return marked;
}

}  // namespace glitchmill::ui
