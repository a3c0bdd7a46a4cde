#include "ui/variant_gallery_model.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace glitchmill::ui {
namespace {

using State = VariantGalleryModel::State;

DecodedImage Decoded(QSize size, QString said = {}) {
  DecodedImage result;
  result.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  result.Image.fill(Qt::green);
  result.Said = std::move(said);
  return result;
}

DecodedImage Ended(DecodedImage::Ending how, QString said = {}) {
  DecodedImage result;
  result.How = how;
  result.Said = std::move(said);
  return result;
}

// A gallery of the original and `count` variants, every one decoded at the thumbnails' size.
struct DecodedGallery {
  explicit DecodedGallery(int count) : model(kBox) {
    model.AddOriginal("picture.png");
    std::vector<Variant> made;
    for (int number = 1; number <= count; ++number)
      made.push_back(Variant{static_cast<std::uint64_t>(number), 1000u + number,
                             "variant-" + std::to_string(number) + ".png", ""});
    model.AddVariants(made, 42, 7);
    for (int row = 0; row <= count; ++row) model.SetDecoded(row, Decoded(kBox), kBox);
  }
  bool Pictured(int row) const { return !model.At(row).Thumbnail.isNull(); }

  static constexpr QSize kBox{40, 30};
  static constexpr std::int64_t kPicture = 40 * 30 * 4;
  VariantGalleryModel model;
};

TEST(VariantGalleryModelTest, PicturesAreKeptNearTheViewWithinTheirBudgetAndAskedForAgain) {
  DecodedGallery gallery(100);
  EXPECT_EQ(gallery.model.PictureBytes(), 101 * DecodedGallery::kPicture);

  // In view: rows 50 to 54. Ten pictures' worth is kept, those in view among them, and the
  // ones dropped are the farthest from the view.
  gallery.model.KeepPicturesNear(50, 54, 10 * DecodedGallery::kPicture);
  EXPECT_LE(gallery.model.PictureBytes(), 10 * DecodedGallery::kPicture);
  for (int row = 50; row <= 54; ++row) EXPECT_TRUE(gallery.Pictured(row)) << row;
  for (int row : {0, 1, 20, 80, 100}) EXPECT_FALSE(gallery.Pictured(row)) << row;
  EXPECT_TRUE(gallery.Pictured(49) || gallery.Pictured(55));
  // A budget smaller than the view's tiles still keeps them.
  gallery.model.KeepPicturesNear(50, 54, 0);
  for (int row = 50; row <= 54; ++row) EXPECT_TRUE(gallery.Pictured(row)) << row;

  // Scrolled back to the top: the tiles there are asked for once, and pictured again.
  const std::vector<int> wanted = gallery.model.TakeRowsWantingPictures(-3, 4);
  EXPECT_EQ(wanted, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(gallery.model.TakeRowsWantingPictures(0, 4).empty());
  gallery.model.SetDecoded(2, Decoded(DecodedGallery::kBox), DecodedGallery::kBox);
  EXPECT_TRUE(gallery.Pictured(2));
  // One dropped from the decoder's queue may be asked for again.
  gallery.model.PictureNotComing(3);
  EXPECT_EQ(gallery.model.TakeRowsWantingPictures(0, 4), std::vector<int>{3});
}

TEST(VariantGalleryModelTest, ANewThumbnailSizeDropsEveryPictureAndAnswersForTheOldSizeAreNotShown) {
  DecodedGallery gallery(3);
  const QSize larger(400, 300);
  gallery.model.SetThumbnailSize(larger);
  EXPECT_EQ(gallery.model.PictureBytes(), 0);
  for (int row = 0; row <= 3; ++row) EXPECT_FALSE(gallery.Pictured(row));
  // A picture decoded for the old size comes late: not shown, and still wanted at the new one.
  gallery.model.SetDecoded(1, Decoded(DecodedGallery::kBox), DecodedGallery::kBox);
  EXPECT_FALSE(gallery.Pictured(1));
  EXPECT_EQ(gallery.model.TakeRowsWantingPictures(0, 3), (std::vector<int>{0, 1, 2, 3}));
  gallery.model.SetDecoded(1, Decoded(larger), larger);
  EXPECT_EQ(gallery.model.At(1).Thumbnail.size(), larger);
  EXPECT_EQ(gallery.model.index(1).data(Qt::DecorationRole).value<QPixmap>().size(), larger);
}

TEST(VariantGalleryModelTest, EachTileSaysInOneWordWhatTheDecoderMadeOfIt) {
  const QSize box(80, 60);
  VariantGalleryModel model(box);
  model.AddOriginal("/pictures/photo.jpg");
  model.AddVariants({{1, 11, "v-1.jpg", ""},
                     {2, 12, "v-2.jpg", ""},
                     {3, 13, "v-3.jpg", ""},
                     {4, 14, "v-4.jpg", ""},
                     {5, 15, "v-5.jpg", ""},
                     {6, 16, "v-6.jpg", ""}},
                    99, 40);
  model.SetDecoded(0, Decoded(box), box);
  model.SetDecoded(1, Decoded(box), box);
  model.SetDecoded(2, Decoded(box, "Premature end of JPEG file"), box);
  model.SetDecoded(3, Ended(DecodedImage::Ending::Rejected, "Unsupported image format"), box);
  model.SetDecoded(4, Ended(DecodedImage::Ending::CrashedDecoder), box);
  model.SetDecoded(5, Ended(DecodedImage::Ending::HungDecoder), box);
  EXPECT_EQ(model.MarkWaitingNotDecoded(), 1);
  model.SetKept(1);

  const struct {
    int Row;
    const char* Shown;
    const char* InTip;  // what the tooltip says besides
  } cases[] = {
      {0, "photo.jpg\noriginal", "The original: /pictures/photo.jpg"},
      {1, "v-1.jpg\nwhole, kept", "--seed 99 --count 40 --runs 1"},
      {2, "v-2.jpg\npartial", "partial: Premature end of JPEG file"},
      {3, "v-3.jpg\nrefused", "refused: Unsupported image format"},
      {4, "v-4.jpg\ncrashed", "crashed: crashed the decoder"},
      {5, "v-5.jpg\nhung", "hung: hung the decoder"},
      {6, "v-6.jpg\ncancelled", "its own seed 16"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Row);
    const QModelIndex index = model.index(each.Row);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), each.Shown);
    EXPECT_TRUE(index.data(Qt::ToolTipRole).toString().contains(each.InTip))
        << index.data(Qt::ToolTipRole).toString().toStdString();
    // A tile no decoder could read is framed and says so: never a blank hole.
    const QImage tile = index.data(Qt::DecorationRole).value<QPixmap>().toImage();
    EXPECT_EQ(tile.size(), box);
    if (each.Row >= 3 && each.Row <= 5) {
      int frame = 0;
      for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
          frame += tile.pixelColor(x, y) == QColor(0x80, 0x80, 0x80) ? 1 : 0;
      EXPECT_GT(frame, box.width() + box.height());
      EXPECT_EQ(tile.pixelColor(box.width() / 2, box.height() - 8).alpha(), 255);
    }
  }
  // The original is looked at, never marked.
  EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsSelectable);
  EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsSelectable);
}

}  // namespace
}  // namespace glitchmill::ui
