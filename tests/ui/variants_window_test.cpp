#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "combos/combination_file.h"
#include "platform/file_operations.h"
#include "platform/folder_removal.h"
#include "platform/scratch_folder.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "ui/combination_table_model.h"
#include "ui/decoder_pool.h"
#include "ui/hex_field.h"
#include "ui/numeric_field.h"
#include "ui/text_field.h"
#include "ui/variant_gallery_model.h"
#include "ui/variant_viewer.h"
#include "ui/variants_dialog.h"
#include "variants/variant_batch.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;
using State = VariantGalleryModel::State;

// Longer than any decoder takes here, Wine on a busy machine included.
constexpr std::chrono::milliseconds kHangAfter{6000};
constexpr int kAnswered = 60000;  // ms to wait for every answer: hangs take kHangAfter each

// The decoders see the tests' own image format (fault_image_plugin.cpp): "GMFAULT" then 'C'
// crashes the decoder, 'H' hangs it, anything else decodes to a green 40 x 30 picture.
void OfferFaultFormat() {
  qputenv("QT_PLUGIN_PATH", glitchmill::testing::programs::kFaultImagePlugins);
}

Bytes FaultImage(char what, std::size_t size = 16) {
  Bytes bytes(size, 'x');
  const char magic[] = "GMFAULT";
  std::copy(magic, magic + 7, bytes.begin());
  bytes[7] = static_cast<std::uint8_t>(what);
  return bytes;
}

bool Reads(const char* format) {
  return QImageReader::supportedImageFormats().contains(QByteArray(format));
}

// A 3 x 2 GIF of one colour, since Qt writes no GIF.
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0x80, 0, 0, 0xFF, 0,    0, 0,  0,
                    0,   ',', 0,   0,   0,   0,   3, 0, 2, 0, 0,    2, 2, 0x44, 0x01, 0, ';'};

TEST(DecoderPoolTest, DecodesEachFormatScaledAndSurvivesADecoderThatCrashesOrHangs) {
  OfferFaultFormat();
  glitchmill::testing::TemporaryFolder folder;
  std::vector<std::pair<std::string, std::string>> images;  // name, what should come of it
  const auto picture = [&](const char* name, const char* format, Qt::GlobalColor colour) {
    if (!Reads(format)) return;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(folder.File(name)), format));
    images.push_back({name, "160x120"});
  };
  // The faults first: the rest come from decoders started again.
  glitchmill::testing::WriteBytes(folder.File("crash.gmfault"), FaultImage('C'));
  glitchmill::testing::WriteBytes(folder.File("hang.gmfault"), FaultImage('H'));
  images.push_back({"crash.gmfault", "crashed"});
  images.push_back({"hang.gmfault", "hung"});
  picture("red.png", "png", Qt::red);
  picture("blue.jpg", "jpeg", Qt::blue);
  picture("green.bmp", "bmp", Qt::green);
  if (Reads("gif")) {
    glitchmill::testing::WriteBytes(folder.File("small.gif"), kGif);
    images.push_back({"small.gif", "3x2"});  // never enlarged
  }
  glitchmill::testing::WriteBytes(folder.File("fine.gmfault"), FaultImage('x'));
  images.push_back({"fine.gmfault", "40x30"});
  glitchmill::testing::WriteBytes(folder.File("broken.png"), Bytes(64, 0x5A));
  images.push_back({"broken.png", "rejected"});
  // A picture cut short: the part decoded is shown, with what the decoder said.
  QImage noise(200, 200, QImage::Format_RGB32);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, x * y % 256));
  ASSERT_TRUE(noise.save(QString::fromStdString(folder.File("whole.png")), "png"));
  Bytes cut = glitchmill::testing::ReadBytes(folder.File("whole.png"));
  cut.resize(cut.size() / 2);
  glitchmill::testing::WriteBytes(folder.File("cut.png"), cut);
  images.push_back({"cut.png", "part"});

  const std::string scratch = folder.File("scratch");
  ASSERT_TRUE(MakeFolder(scratch));
  std::map<int, DecodedImage> answers;
  {
    DecoderPool pool(glitchmill::testing::programs::kDecoder, 2, kHangAfter,
                     QString::fromStdString(scratch));
    for (std::size_t id = 0; id < images.size(); ++id) {
      pool.Decode(QString::fromStdString(folder.File(images[id].first)), QSize(160, 120),
                  DecodePriority::InTurn, [&answers, id](const DecodedImage& result) {
                    answers[static_cast<int>(id)] = result;
                  });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == images.size(); }, kAnswered));
    EXPECT_EQ(pool.Outstanding(), 0);
  }
  for (std::size_t id = 0; id < images.size(); ++id) {
    SCOPED_TRACE(images[id].first);
    const DecodedImage& answer = answers[static_cast<int>(id)];
    const std::string& expected = images[id].second;
    if (expected == "crashed") {
      EXPECT_EQ(answer.How, DecodedImage::Ending::CrashedDecoder);
    } else if (expected == "hung") {
      EXPECT_EQ(answer.How, DecodedImage::Ending::HungDecoder);
    } else if (expected == "part") {
      ASSERT_EQ(answer.How, DecodedImage::Ending::Decoded) << answer.Said.toStdString();
      EXPECT_EQ(answer.Image.size(), QSize(120, 120));
      EXPECT_FALSE(answer.Said.isEmpty());
    } else if (expected == "rejected") {
      EXPECT_EQ(answer.How, DecodedImage::Ending::Rejected);
      EXPECT_FALSE(answer.Said.isEmpty());
    } else {
      ASSERT_EQ(answer.How, DecodedImage::Ending::Decoded) << answer.Said.toStdString();
      EXPECT_EQ(QString("%1x%2").arg(answer.Image.width()).arg(answer.Image.height()),
                QString::fromStdString(expected));
    }
  }
  const QColor middle = answers[2].Image.pixelColor(80, 60);
  EXPECT_GT(middle.red(), 200);
  EXPECT_LT(middle.green(), 60);
}

// Decodes `images` in one helper, in turn, into `size`; their answers by position.
std::vector<DecodedImage> DecodeInOneHelper(const std::vector<std::string>& images,
                                            const std::string& scratch, QSize size) {
  std::vector<DecodedImage> answers(images.size());
  std::size_t answered = 0;
  DecoderPool pool(glitchmill::testing::programs::kDecoder, 1, kHangAfter,
                   QString::fromStdString(scratch));
  for (std::size_t i = 0; i < images.size(); ++i) {
    pool.Decode(QString::fromStdString(images[i]), size, DecodePriority::InTurn,
                [&answers, &answered, i](const DecodedImage& result) {
                  answers[i] = result;
                  ++answered;
                });
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered == images.size(); }, kAnswered));
  return answers;
}

// A busy 128-colour GIF, since Qt writes none: each pixel an 8-bit code of its own, the code
// table cleared every 126 codes so that codes never grow to 9 bits.
Bytes BusyGif(int width, int height) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  const auto word = [&](int value) {
    gif.push_back(static_cast<std::uint8_t>(value & 0xFF));
    gif.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  word(width);
  word(height);
  gif.insert(gif.end(), {0xF6, 0, 0});  // a global table of 128 colours
  for (int colour = 0; colour < 128; ++colour)
    gif.insert(gif.end(), {static_cast<std::uint8_t>(colour * 2),
                           static_cast<std::uint8_t>(255 - colour * 2),
                           static_cast<std::uint8_t>((colour * 37) % 256)});
  gif.push_back(',');
  word(0);
  word(0);
  word(width);
  word(height);
  gif.push_back(0);
  gif.push_back(7);  // the smallest code size: clear is 128, end 129
  Bytes codes;
  for (int at = 0; at < width * height; ++at) {
    if (at % 126 == 0) codes.push_back(128);
    const int x = at % width;
    const int y = at / width;
    codes.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + (x ^ y)) % 128));
  }
  codes.push_back(129);
  for (std::size_t from = 0; from < codes.size(); from += 255) {
    const std::size_t length = std::min<std::size_t>(255, codes.size() - from);
    gif.push_back(static_cast<std::uint8_t>(length));
    gif.insert(gif.end(), codes.begin() + static_cast<long>(from),
               codes.begin() + static_cast<long>(from + length));
  }
  gif.push_back(0);
  gif.push_back(';');
  return gif;
}

TEST(DecoderPoolTest, APictureDecodedInPartShowsTheSamePixelsWhateverWasDecodedBefore) {
  glitchmill::testing::TemporaryFolder folder;
  const std::string scratch = folder.File("scratch");
  ASSERT_TRUE(MakeFolder(scratch));
  // Busy pictures, so that what a decoder leaves in its memory is anything but plain.
  const auto busy = [](int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 13 + seed * 3) % 256, (x ^ y) % 256));
    return image;
  };
  const std::string before1 = folder.File("before1.png");
  // A BMP: every build reads and writes it (the Windows one has no JPEG).
  const std::string before2 = folder.File("before2.bmp");
  ASSERT_TRUE(busy(1200, 900, 1).save(QString::fromStdString(before1), "png"));
  ASSERT_TRUE(busy(1600, 1200, 2).save(QString::fromStdString(before2), "bmp"));
  struct Damaged {
    const char* name;
    const char* format;
    bool progressive;
  };
  for (const Damaged& damaged : {Damaged{"cut.png", "png", false},
                                 Damaged{"baseline.jpg", "jpeg", false},
                                 Damaged{"progressive.jpg", "jpeg", true},
                                 Damaged{"cut.gif", "gif", false}}) {
    SCOPED_TRACE(damaged.name);
    if (!Reads(damaged.format)) continue;
    const std::string path = folder.File(damaged.name);
    if (std::string(damaged.format) == "gif") {
      glitchmill::testing::WriteBytes(path, BusyGif(800, 600));
    } else {
      QImageWriter writer(QString::fromStdString(path), damaged.format);
      writer.setProgressiveScanWrite(damaged.progressive);
      ASSERT_TRUE(writer.write(busy(800, 600, 3)));
    }
    // Damaged mid-data: a frame header where the picture's data should go on, which ends the
    // decoder there; a GIF is cut there (Qt's decoder refuses a GIF with a bad code whole).
    Bytes bytes = glitchmill::testing::ReadBytes(path);
    const Bytes header = {0xFF, 0xC0, 0x00, 0x03, 0x00};
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 5));
    if (std::string(damaged.format) == "gif") bytes.resize(bytes.size() * 3 / 5);
    glitchmill::testing::WriteBytes(path, bytes);

    const QSize box(640, 480);
    const DecodedImage afterOthers =
        DecodeInOneHelper({before1, before2, path}, scratch, box).back();
    const DecodedImage afterOne = DecodeInOneHelper({before2, path}, scratch, box).back();
    const DecodedImage alone = DecodeInOneHelper({path}, scratch, box).back();
    ASSERT_EQ(alone.How, DecodedImage::Ending::Decoded) << alone.Said.toStdString();
    // Qt's GIF decoder says nothing of a file cut short.
    if (std::string(damaged.format) != "gif") {
      EXPECT_FALSE(alone.Said.isEmpty());
    }
    EXPECT_TRUE(afterOthers.Image == alone.Image);
    EXPECT_TRUE(afterOne.Image == alone.Image);
    // What was not decoded is the neutral grey checkerboard.
    const QColor corner = alone.Image.pixelColor(alone.Image.width() - 1, alone.Image.height() - 1);
    // (Qt's GIF decoder leaves the rest of a GIF cut short black, and says nothing of it.)
    if (std::string(damaged.format) == "png") {
      EXPECT_TRUE(corner.red() == corner.green() && corner.green() == corner.blue() &&
                  corner.red() >= 0x99 && corner.red() <= 0xCC)
          << corner.name().toStdString();
    }
  }
  // Transparency is shown over the same pattern, as viewers show it.
  const std::string clear = folder.File("clear.png");
  QImage transparent(64, 64, QImage::Format_ARGB32);
  transparent.fill(Qt::transparent);
  ASSERT_TRUE(transparent.save(QString::fromStdString(clear), "png"));
  const DecodedImage shown = DecodeInOneHelper({clear}, scratch, QSize(64, 64)).back();
  ASSERT_EQ(shown.How, DecodedImage::Ending::Decoded);
  EXPECT_EQ(shown.Image.pixelColor(0, 0), QColor(0x99, 0x99, 0x99));
  EXPECT_EQ(shown.Image.pixelColor(8, 0), QColor(0xCC, 0xCC, 0xCC));
}

TEST(DecoderPoolTest, WithoutItsDecoderEveryPictureSaysWhy) {
  glitchmill::testing::TemporaryFolder folder;
  std::map<int, DecodedImage> answers;
  DecoderPool pool(QString::fromStdString(folder.File("no-decoder")), 2, kHangAfter,
                   QString::fromStdString(folder.Path().string()));
  for (int id = 0; id < 5; ++id) {
    pool.Decode("picture.png", QSize(160, 120), DecodePriority::InTurn,
                [&answers, id](const DecodedImage& result) { answers[id] = result; });
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 5; }, kAnswered));
  for (const auto& [id, answer] : answers) {
    EXPECT_EQ(answer.How, DecodedImage::Ending::NoDecoder);
    EXPECT_TRUE(answer.Said.contains("cannot be started")) << answer.Said.toStdString();
  }
}

// A source in the tests' own format adopted in the window; each variant writes one value from
// 'C' to 'H' at address 7, so a sixth of them crash the decoder and a sixth hang it.
class VariantsWindowTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OfferFaultFormat();
    source = folder.File("picture.gmfault");
    glitchmill::testing::WriteBytes(source, FaultImage('x'));
    boxes.fileAnswers << QString::fromStdString(source);
    QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    form->SpinEdit1->setValue(1);
    form->RadioButton4->setChecked(true);
    form->Edit2->setText("00000007");
    Unit1().Session.RandomByteRange = {true, 'C', 'H'};
    boxes.shown.clear();
  }

  // Byte 7 of each of the first `count` variants of a batch seeded with `seed`.
  std::string ValuesAt7(std::uint64_t seed, int count) {
    glitchmill::testing::TemporaryFolder made;
    VariantRecipe recipe{source, form->ReadCorruptionOptions(), seed};
    std::string values;
    for (int number = 1; number <= count; ++number) {
      const Variant variant =
          MakeVariant(recipe, static_cast<std::uint64_t>(number), made.Path().string());
      values += static_cast<char>(glitchmill::testing::ReadBytes(variant.CopyPath)[7]);
    }
    return values;
  }

  void WhenDialogShows(std::function<void(VariantsDialog&)> act) {
    WindowTest::WhenDialogShows(act);
  }

  static void Make(VariantsDialog& dialog, int count, std::uint64_t seed) {
    dialog.findChild<QSpinBox*>("VariantCountField")->setValue(count);
    dialog.findChild<QLineEdit*>("SeedField")->setText(QString::number(seed));
    QTest::mouseClick(dialog.findChild<QPushButton*>("MakeButton"), Qt::LeftButton);
  }

  static VariantGalleryModel& Gallery(VariantsDialog& dialog) {
    return *qobject_cast<VariantGalleryModel*>(
        dialog.findChild<QListView*>("VariantGallery")->model());
  }

  static void Choose(VariantsDialog& dialog, std::initializer_list<int> rows) {
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    view->clearSelection();
    for (int row : rows) {
      view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                              QItemSelectionModel::NoUpdate);
      // Space marks the current one and keeps the others marked.
      QTest::keyClick(view, Qt::Key_Space);
    }
  }

  // Chooses a picture of one colour as the source instead.
  void ChoosePicture(const std::string& name, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    source = folder.File(name);
    ASSERT_TRUE(picture.save(QString::fromStdString(source)));
    boxes.fileAnswers << QString::fromStdString(source);
    QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    boxes.shown.clear();
  }

  static bool Settled(VariantsDialog& dialog, int variants) {
    return QTest::qWaitFor(
        [&] { return Gallery(dialog).VariantCount() == variants && !dialog.Running(); },
        kAnswered);
  }

  static int CountPixels(const QImage& image, QColor colour) {
    int counted = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) counted += image.pixelColor(x, y) == colour ? 1 : 0;
    return counted;
  }

  glitchmill::testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(VariantsWindowTest, TheGroupsMenuShowsVariantsOfTheFormsSettingsAndKeepsAndLoadsThem) {
  // A seed whose first six variants hold one that crashes the decoder and one that hangs it.
  std::uint64_t seed = 1;
  std::string values;
  for (;; ++seed) {
    values = ValuesAt7(seed, 6);
    if (std::count(values.begin(), values.end(), 'C') == 1 &&
        std::count(values.begin(), values.end(), 'H') == 1)
      break;
  }
  form->Combos->Append({0x01, 0x02, 0x30});
  WhenMenuShows();
  QString corruption;
  QString viewerState;
  double zoom = 0;
  std::string scratch;
  std::vector<State> states;
  QString status;
  int afterMore = 0;
  std::vector<std::string> keptBeside;
  std::vector<std::string> keptIn;
  std::string loadedRows;
  const std::string keepFolder = folder.File("kept");
  ASSERT_TRUE(MakeFolder(keepFolder));
  WhenDialogShows([&](VariantsDialog& dialog) {
    corruption = dialog.findChild<QLabel*>("CorruptionSummary")->text();
    scratch = dialog.ScratchPath();
    Make(dialog, 6, seed);
    VariantGalleryModel& gallery = Gallery(dialog);
    const auto settled = [&] { return gallery.VariantCount() == 6 && !dialog.Running(); };
    if (!QTest::qWaitFor(settled, kAnswered)) return dialog.reject();
    for (int row = 0; row < 6; ++row) states.push_back(gallery.At(row + 1).Now);
    status = dialog.findChild<QLabel*>("VariantsStatus")->text();
    if (const char* screenshots = std::getenv("GLITCHMILL_SCREENSHOTS"))
      dialog.grab().save(QString(screenshots) + "/variants-dialog-faults.png");

    const int fine = static_cast<int>(values.find_first_not_of("CH"));
    // A double-click opens the larger view, decoded like the thumbnails; the wheel zooms it.
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    DoubleClick(view->viewport(), view->visualRect(view->model()->index(fine + 1, 0)).center());
    auto* viewer = dialog.findChild<VariantViewer*>();
    if (viewer != nullptr) {
      auto* state = viewer->findChild<QLabel*>("VariantViewerState");
      EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() != "Decoding..."; }, kAnswered));
      viewerState = state->text();
      ZoomingImageView* large = viewer->View();
      const QPoint middle = large->viewport()->rect().center();
      QWheelEvent wheel(middle, large->viewport()->mapToGlobal(middle), {}, {0, 240}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(large->viewport(), &wheel);
      zoom = large->Zoom();
      viewer->close();
    }
    const int alsoFine = static_cast<int>(values.find_first_not_of("CH", fine + 1));
    Choose(dialog, {fine + 1, alsoFine + 1});
    QTest::mouseClick(dialog.findChild<QPushButton*>("KeepButton"), Qt::LeftButton);
    boxes.folderAnswers << QString::fromStdString(keepFolder);
    Choose(dialog, {fine + 1});
    QTest::mouseClick(dialog.findChild<QPushButton*>("KeepInButton"), Qt::LeftButton);

    QTest::mouseClick(dialog.findChild<QPushButton*>("MoreButton"), Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return gallery.VariantCount() == 12 && !dialog.Running(); }, kAnswered));
    afterMore = gallery.VariantCount();

    Choose(dialog, {fine + 1});
    loadedRows = gallery.At(fine + 1).Made.RowsPath;
    QTest::mouseClick(dialog.findChild<QPushButton*>("LoadIntoListButton"), Qt::LeftButton);
    // Whatever went wrong above, the dialog ends.
    if (dialog.isVisible()) dialog.reject();
  });
  boxes.confirmations.push_back(true);
  // A right click on "Corrupt Selected File...".
  QPushButton* corrupt = form->Button2;
  QContextMenuEvent request(QContextMenuEvent::Mouse, corrupt->rect().center(),
                            corrupt->mapToGlobal(corrupt->rect().center()));
  QApplication::sendEvent(corrupt, &request);

  EXPECT_EQ(offered, QStringList{"Variants..."});
  EXPECT_EQ(corruption,
            "1 iteration: address 00000007, random values from 67 to 72, any old "
            "value.");
  ASSERT_EQ(states.size(), 6u) << status.toStdString();
  for (std::size_t row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(states[row], values[row] == 'C'   ? State::CrashedDecoder
                           : values[row] == 'H' ? State::HungDecoder
                                                : State::Shown);
  }
  EXPECT_TRUE(
      status.startsWith("6 of 6 variants made, 6 decoded; 1 crashed the decoder; 1 hung "
                        "the decoder."))
      << status.toStdString();
  EXPECT_EQ(afterMore, 12);
  EXPECT_EQ(viewerState, "40 x 30 shown; the wheel zooms.");
  EXPECT_DOUBLE_EQ(zoom, 1.25 * 1.25);
  // Kept: two beside the source and one in the folder chosen, each with its rows.
  std::vector<std::string> beside = glitchmill::testing::NamesIn(folder.Path());
  std::erase(beside, "picture.gmfault");
  std::erase(beside, "kept");
  EXPECT_EQ(beside.size(), 4u);
  EXPECT_EQ(glitchmill::testing::NamesIn(keepFolder).size(), 2u);
  for (const std::string& name : beside)
    EXPECT_EQ(name.size(), name.ends_with(".cmb") ? 12u : 16u) << name;
  EXPECT_EQ(boxes.shown, (QStringList{"folder: Keep the chosen variants in | " +
                                          QString::fromStdString(folder.Path().string()),
                                      "confirm: Clear combo list before loading?"}));
  // The list holds the chosen variant's one row, and nothing of what it held before.
  ASSERT_EQ(Unit1().Combos.RowCount(), 1u);
  EXPECT_EQ(form->Combos->index(0, 2).data().toString(), "00000007");
  // Removed off the window's thread: gone once the removals have finished.
  FinishFolderRemovals();
  EXPECT_FALSE(FolderExists(scratch)) << "the scratch folder stayed";
  EXPECT_EQ(glitchmill::testing::ReadBytes(source), FaultImage('x'));
}

TEST_F(VariantsWindowTest, MarkedVariantsNotKeptAreAskedForBeforeTheGalleryGoes) {
  // Pictures every decoder shows at once.
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  const auto keptBeside = [&] {
    std::vector<std::string> names = glitchmill::testing::NamesIn(folder.Path());
    std::erase(names, "picture.gmfault");
    return names.size();
  };
  const QString asked2 = "keep: 2 marked variants are not kept. Keep them before closing?";
  const QString asked1 = "keep: 1 marked variant is not kept. Keep it before closing?";
  bool stayed = false;
  QString again;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 4, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Running(); }, kAnswered));
    // Cancel: the gallery stays, its variants with it.
    Choose(dialog, {1, 2});
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    stayed = dialog.isVisible();
    // Kept once, a variant is kept: a second Keep makes no second copy.
    Choose(dialog, {1});
    QTest::mouseClick(dialog.findChild<QPushButton*>("KeepButton"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("KeepButton"), Qt::LeftButton);
    again = dialog.findChild<QLabel*>("VariantsStatus")->text();
    // Escape, answered Keep: the one not kept yet is kept, then the gallery goes.
    Choose(dialog, {1, 3});
    boxes.keepAnswers.push_back(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  form->ShowVariants();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(again.startsWith("Kept already: ")) << again.toStdString();
  EXPECT_EQ(boxes.shown, (QStringList{asked2, asked1}));
  EXPECT_EQ(keptBeside(), 4u);  // two variants, each with its rows

  // Discard: the gallery goes with them.
  boxes.shown.clear();
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 2, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Running(); }, kAnswered));
    Choose(dialog, {1});
    boxes.keepAnswers.push_back(false);
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_EQ(boxes.shown, QStringList{asked1});
  EXPECT_EQ(keptBeside(), 4u);
}

TEST_F(VariantsWindowTest, TheKeysMoveMarkAndOpenWithoutUnmarkingTheOthers) {
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  std::vector<std::vector<int>> marks;
  int current = -1;
  bool viewerOpened = false;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 6, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Running(); }, kAnswered));
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    const auto marked = [&] {
      std::vector<int> rows;
      for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    Choose(dialog, {1});
    // An arrow moves on and leaves the mark; Space marks the new one too.
    QTest::keyClick(view, Qt::Key_Right);
    marks.push_back(marked());
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Space);
    marks.push_back(marked());
    // Space again unmarks it alone.
    QTest::keyClick(view, Qt::Key_Space);
    marks.push_back(marked());
    current = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_Return);
    viewerOpened = dialog.findChild<VariantViewer*>() != nullptr;
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  boxes.keepAnswers.push_back(false);
  form->ShowVariants();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0], std::vector<int>{1});
  EXPECT_EQ(marks[1], (std::vector<int>{1, 3}));
  EXPECT_EQ(marks[2], std::vector<int>{1});
  EXPECT_EQ(current, 3);
  EXPECT_TRUE(viewerOpened);
}

TEST_F(VariantsWindowTest, AMarkedVariantIsFramedAndItsPictureKeepsItsColours) {
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};  // each decodes to a green picture
  std::array<int, 2> green{};
  std::array<int, 2> framed{};
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 2, 1);
    VariantGalleryModel& gallery = Gallery(dialog);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return gallery.VariantCount() == 2 && gallery.At(1).Now == State::Shown &&
                 gallery.At(2).Now == State::Shown;
        },
        kAnswered));
    Choose(dialog, {1});
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    view->setCurrentIndex({});  // no focus frame in the way
    Choose(dialog, {1});
    const QImage shot = view->viewport()->grab().toImage();
    // GLITCHMILL_SCREENSHOTS=FOLDER keeps a picture of the gallery there.
    if (const char* screenshots = std::getenv("GLITCHMILL_SCREENSHOTS"))
      dialog.grab().save(QString(screenshots) + "/variants-marked.png");
    const QColor highlight = view->palette().color(QPalette::Highlight);
    for (int row = 0; row < 2; ++row) {
      const QRect tile = view->visualRect(gallery.index(row + 1, 0)) &
                         QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio());
      for (int y = tile.top(); y <= tile.bottom(); ++y) {
        for (int x = tile.left(); x <= tile.right(); ++x) {
          const QColor pixel = shot.pixelColor(x, y);
          green[static_cast<std::size_t>(row)] += pixel == QColor(Qt::green) ? 1 : 0;
          framed[static_cast<std::size_t>(row)] += pixel == highlight ? 1 : 0;
        }
      }
    }
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  boxes.keepAnswers.push_back(false);
  form->ShowVariants();
  // The same picture, marked or not; the marked one has a frame in the selection's colour.
  EXPECT_GT(green[1], 0);
  EXPECT_EQ(green[0], green[1]);
  EXPECT_GT(framed[0], 4 * 40);
  EXPECT_EQ(framed[1], 0);
}

TEST_F(VariantsWindowTest, AnEmptySourceIsSaidInTheUsersWordsAndNothingIsMade) {
  // Emptied after it was chosen, as a file may be.
  glitchmill::testing::WriteBytes(source, {});
  int made = -1;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 4, 1);
    made = Gallery(dialog).VariantCount();
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_EQ(made, 0);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown.front().toStdString(),
            "info: The source \"" + source + "\" is empty: there is nothing to corrupt.");
}

TEST_F(VariantsWindowTest, CancelAndClosingTheWindowEndTheWorkAndTheScratchFolderGoes) {
  glitchmill::testing::WriteBytes(source, FaultImage('x', 1 << 20));
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "closing the window" : "Cancel");
    std::string scratch;
    bool settled = false;
    std::vector<State> states;
    WhenDialogShows([&](VariantsDialog& dialog) {
      scratch = dialog.ScratchPath();
      Make(dialog, 2000, 3);
      VariantGalleryModel& gallery = Gallery(dialog);
      EXPECT_TRUE(QTest::qWaitFor([&] { return gallery.VariantCount() >= 2; }, kAnswered));
      if (closeWindow) {
        form->close();
        return;
      }
      QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
      settled = QTest::qWaitFor([&] { return !dialog.Running(); }, kAnswered);
      for (int row = 1; row < gallery.rowCount(); ++row) states.push_back(gallery.At(row).Now);
      // What was decoded and what the cancel left undecoded, each counted as such, once the
      // pictures being decoded at the cancel are in.
      const auto count = [&](State wanted) {
        int counted = 0;
        for (int row = 1; row < gallery.rowCount(); ++row)
          counted += gallery.At(row).Now == wanted ? 1 : 0;
        return counted;
      };
      EXPECT_TRUE(QTest::qWaitFor([&] { return count(State::Decoding) == 0; }, kAnswered));
      const int cancelled = count(State::NotDecoded);
      const QString status = dialog.findChild<QLabel*>("VariantsStatus")->text();
      if (cancelled > 0) {
        EXPECT_TRUE(status.contains(QString("%1 not decoded (cancelled)").arg(cancelled)))
            << status.toStdString();
      }
      EXPECT_TRUE(status.contains(QString("%1 decoded").arg(gallery.VariantCount() - cancelled)))
          << status.toStdString();
      QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    });
    if (closeWindow) {
      form->ShowVariants();
    } else {
      // Shift+F10 on "Corrupt Selected File..." opens the group's menu too.
      Focus(form->Button2);
      WhenMenuShows();
      QTest::keyClick(form->Button2, Qt::Key_F10, Qt::ShiftModifier);
    }
    EXPECT_FALSE(scratch.empty());
    // Removed off the window's thread: gone once the removals have finished.
    FinishFolderRemovals();
    EXPECT_FALSE(FolderExists(scratch)) << "the scratch folder stayed";
    if (closeWindow) {
      EXPECT_FALSE(form->isVisible());
    } else {
      EXPECT_TRUE(settled);
      EXPECT_LT(states.size(), 2000u);
      for (State state : states) EXPECT_TRUE(state == State::Shown || state == State::NotDecoded);
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join("\n").toStdString();
  }
}

TEST_F(VariantsWindowTest, TheOriginalComesFirstAndANewThumbnailSizeDecodesEveryTileAgain) {
  // Byte 7 is in the PNG signature: every variant is refused by the decoders.
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  ChoosePicture("photo.png", QSize(1200, 900), Qt::red);
  QString originalShown;
  QString refusedShown;
  QSize firstSize;
  std::vector<int> allMarked;
  QSize largerSize;
  int red = 0;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 2, 1);
    VariantGalleryModel& gallery = Gallery(dialog);
    if (!Settled(dialog, 2)) return dialog.reject();
    originalShown = gallery.index(0).data().toString();
    refusedShown = gallery.index(1).data().toString();
    firstSize = gallery.At(0).Thumbnail.size();
    // Ctrl+A marks every variant, never the original.
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
      allMarked.push_back(index.row());
    std::sort(allMarked.begin(), allMarked.end());
    view->clearSelection();

    dialog.findChild<QSlider*>("ThumbnailSizeSlider")->setValue(320);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gallery.At(0).Thumbnail.isNull(); }, kAnswered));
    largerSize = gallery.At(0).Thumbnail.size();
    red = CountPixels(gallery.At(0).Thumbnail.toImage(), Qt::red);
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_EQ(originalShown, "photo.png\noriginal");
  EXPECT_EQ(refusedShown, "variant-0001.png\nrefused");
  EXPECT_EQ(firstSize, QSize(160, 120));
  EXPECT_EQ(allMarked, (std::vector<int>{1, 2}));
  // Decoded again at the larger size, not the small picture stretched: the whole box is red.
  EXPECT_EQ(largerSize, QSize(320, 240));
  EXPECT_EQ(red, 320 * 240);
}

TEST_F(VariantsWindowTest, TheLargerViewStepsThroughTheTilesKeepsAndShowsTheOriginalWhileOIsHeld) {
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  std::vector<QString> titles;
  bool keepOnOriginal = true;
  QString keptCaption;
  bool keptButtonOff = false;
  QString whileHeld;
  QString afterRelease;
  bool heldShowsOriginal = false;
  bool releasedShowsVariant = false;
  int currentAfterSteps = -1;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 3, 1);
    VariantGalleryModel& gallery = Gallery(dialog);
    if (!Settled(dialog, 3)) return dialog.reject();
    auto* view = dialog.findChild<QListView*>("VariantGallery");
    view->setCurrentIndex(gallery.index(1));
    QTest::keyClick(view, Qt::Key_Return);
    auto* viewer = dialog.findChild<VariantViewer*>();
    if (viewer == nullptr) return dialog.reject();
    QWidget* picture = viewer->View();
    const auto shown = [&] {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return viewer->StateText() != "Decoding..."; }, kAnswered));
    };
    shown();
    titles.push_back(viewer->windowTitle());
    QTest::keyClick(picture, Qt::Key_Right);
    shown();
    titles.push_back(viewer->windowTitle());
    currentAfterSteps = view->currentIndex().row();
    QTest::keyClick(picture, Qt::Key_Left);
    QTest::keyClick(picture, Qt::Key_Left);
    shown();
    titles.push_back(viewer->windowTitle());
    keepOnOriginal = viewer->findChild<QPushButton*>("ViewerKeepButton")->isEnabled();
    QTest::mouseClick(viewer->findChild<QPushButton*>("ViewerNextButton"), Qt::LeftButton);
    shown();
    titles.push_back(viewer->windowTitle());
    QTest::mouseClick(viewer->findChild<QPushButton*>("ViewerKeepButton"), Qt::LeftButton);
    keptButtonOff = !viewer->findChild<QPushButton*>("ViewerKeepButton")->isEnabled();
    keptCaption = gallery.index(1).data().toString();
    // O held: the original in the variant's place, once it is decoded; let go, the variant.
    QTest::keyPress(picture, Qt::Key_O);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return viewer->StateText() == "The original, while O is held."; }, kAnswered));
    whileHeld = viewer->StateText();
    heldShowsOriginal = viewer->ShowingOriginal() && !viewer->View()->scene()->items().isEmpty();
    QTest::keyRelease(picture, Qt::Key_O);
    afterRelease = viewer->StateText();
    releasedShowsVariant = !viewer->ShowingOriginal();
    viewer->close();
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_EQ(titles, (std::vector<QString>{"variant-0001.gmfault", "variant-0002.gmfault",
                                          "picture.gmfault (the original)",
                                          "variant-0001.gmfault"}));
  EXPECT_EQ(currentAfterSteps, 2);
  EXPECT_FALSE(keepOnOriginal);
  EXPECT_TRUE(keptButtonOff);
  EXPECT_EQ(keptCaption, "variant-0001.gmfault\nwhole, kept");
  EXPECT_EQ(whileHeld, "The original, while O is held.");
  EXPECT_TRUE(heldShowsOriginal);
  EXPECT_EQ(afterRelease, "40 x 30 shown; the wheel zooms.");
  EXPECT_TRUE(releasedShowsVariant);
  std::vector<std::string> beside = glitchmill::testing::NamesIn(folder.Path());
  std::erase(beside, "picture.gmfault");
  EXPECT_EQ(beside.size(), 2u);  // the variant kept, and its rows
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join("\n").toStdString();
}

TEST_F(VariantsWindowTest, EachBatchKeepsItsOwnCountAndTheCommandLineMakesTheSameFiles) {
  Unit1().Session.RandomByteRange = {true, 'A', 'Z'};
  QString status;
  QString tip;
  std::vector<Bytes> shown;
  WhenDialogShows([&](VariantsDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QSpinBox*>("DamageCountField")->value(), 1);  // the form's
    Make(dialog, 2, 5);
    if (!Settled(dialog, 2)) return dialog.reject();
    dialog.findChild<QSpinBox*>("DamageCountField")->setValue(3);
    QTest::mouseClick(dialog.findChild<QPushButton*>("MoreButton"), Qt::LeftButton);
    if (!Settled(dialog, 4)) return dialog.reject();
    status = dialog.findChild<QLabel*>("VariantsStatus")->text();
    VariantGalleryModel& gallery = Gallery(dialog);
    tip = gallery.index(4).data(Qt::ToolTipRole).toString();
    for (int row = 1; row <= 4; ++row)
      shown.push_back(glitchmill::testing::ReadBytes(gallery.At(row).Made.CopyPath));
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_TRUE(status.endsWith("Seed 5, variants 1-2 at count 1, 3-4 at count 3."))
      << status.toStdString();
  EXPECT_TRUE(tip.contains("glitchmill-cli variants SOURCE --seed 5 --count 3 --runs 4"))
      << tip.toStdString();
  ASSERT_EQ(shown.size(), 4u);
  // The command line, with the form's other settings, gives each batch's files.
  for (const int count : {1, 3}) {
    SCOPED_TRACE(count);
    const std::string out = folder.File("cli-" + std::to_string(count));
    const auto result = glitchmill::testing::RunProgram(
        glitchmill::testing::programs::kCli,
        {"variants", source, "--seed", "5", "--count", std::to_string(count), "--runs", "4",
         "--address", "single:00000007", "--random-range", "41-5A", "--out", out},
        folder.Path().string());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (int number = 1; number <= 4; ++number) {
      if ((number <= 2) != (count == 1)) continue;
      EXPECT_EQ(glitchmill::testing::ReadBytes(out + "/variant-000" + std::to_string(number) +
                                               ".gmfault"),
                shown[static_cast<std::size_t>(number - 1)])
          << number;
    }
  }
}

TEST_F(VariantsWindowTest, AContactSheetHoldsTheMarkedVariantsOrAllAndIsWrittenWholeOrNotAtAll) {
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};  // each decodes to a green 40 x 30 picture
  const std::string marked = folder.File("marked.png");
  const std::string all = folder.File("all.png");
  const std::string nowhere = folder.File("missing") + "/sheet.png";
  boxes.saveAnswers = {{QString::fromStdString(marked), 0}, {QString::fromStdString(all), 0},
                       {QString::fromStdString(nowhere), 0}};
  QStringList said;
  WhenDialogShows([&](VariantsDialog& dialog) {
    Make(dialog, 3, 1);
    if (!Settled(dialog, 3)) return dialog.reject();
    auto* status = dialog.findChild<QLabel*>("VariantsStatus");
    auto* sheet = dialog.findChild<QPushButton*>("ContactSheetButton");
    const auto written = [&] {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return !status->text().startsWith("Writing"); }, kAnswered));
      said << status->text();
    };
    Choose(dialog, {1, 3});
    QTest::mouseClick(sheet, Qt::LeftButton);
    written();
    dialog.findChild<QListView*>("VariantGallery")->clearSelection();
    QTest::mouseClick(sheet, Qt::LeftButton);
    written();
    QTest::mouseClick(sheet, Qt::LeftButton);
    written();
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  ASSERT_EQ(said.size(), 3);
  EXPECT_EQ(said[0], "Wrote a contact sheet of 2 variants to " + QString::fromStdString(marked) +
                         ".");
  EXPECT_EQ(said[2], "The contact sheet was not written.");
  const QImage two(QString::fromStdString(marked));
  const QImage three(QString::fromStdString(all));
  // Each variant's picture once, at the thumbnails' size (40 x 30 is smaller: as it is).
  EXPECT_EQ(CountPixels(two, Qt::green), 2 * 40 * 30);
  EXPECT_EQ(CountPixels(three, Qt::green), 3 * 40 * 30);
  // Two side by side; three in two rows.
  EXPECT_GT(two.width(), 2 * 160);
  EXPECT_LT(two.height(), 2 * 120);
  EXPECT_GT(three.height(), 2 * 120);
  EXPECT_FALSE(FileExists(nowhere));
  ASSERT_FALSE(boxes.shown.filter("info:").isEmpty()) << boxes.shown.join("\n").toStdString();
  EXPECT_TRUE(boxes.shown.filter("info:").front().contains("sheet.png"))
      << boxes.shown.join("\n").toStdString();
}

TEST_F(VariantsWindowTest, ThousandsOfVariantsGoIntoTheGridInFewInsertions) {
  // A view lays its whole grid out again on each insertion; one per variant made it fall behind
  // and show a blank grid while thousands were being made.
  Unit1().Session.RandomByteRange = {true, 'x', 'x'};
  int insertions = 0;
  qint64 took = 0;
  int made = 0;
  WhenDialogShows([&](VariantsDialog& dialog) {
    VariantGalleryModel& gallery = Gallery(dialog);
    QObject::connect(&gallery, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QElapsedTimer clock;
    clock.start();
    Make(dialog, 1500, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gallery.VariantCount() == 1500; }, kAnswered));
    took = clock.elapsed();
    made = gallery.VariantCount();
    QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
  });
  form->ShowVariants();
  EXPECT_EQ(made, 1500);
  // At most one insertion each tenth of a second, and one at the batch's end.
  EXPECT_LE(insertions, 2 + took / 100) << took << " ms";
}

}  // namespace
}  // namespace glitchmill::ui
