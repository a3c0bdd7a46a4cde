#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class QProcess;
class QTimer;

namespace glitchmill::ui {

// How one image came out of the decoder.
struct DecodedImage {
  enum class Ending { Decoded, Rejected, CrashedDecoder, HungDecoder, NoDecoder };
  Ending How = Ending::Decoded;
  QImage Image;  // Decoded: scaled to fit the size asked for
  QString Said;  // what the decoder said (why it rejected the image, its warnings)
};

// Decodes images in helper processes (glitchmill-decoder), a few at once, so that a decoder that
// crashes or hangs on a damaged image takes down only its helper: that image is reported as
// having crashed or hung the decoder, the helper is started again, and the rest go on. Images
// are decoded in the order asked for; `Urgent` ones go first.
class DecoderPool : public QObject {
  Q_OBJECT

 public:
  // `helper`: the decoder program; `helpers`: how many run at once; a decode that takes longer
  // than `hangAfter` is a hang. `scratch`: a private folder for the pixels passed back.
  DecoderPool(QString helper, int helpers, std::chrono::milliseconds hangAfter, QString scratch,
              QObject* parent = nullptr);
  // Ends every helper.
  ~DecoderPool() override;

  // Asks for `image` scaled to fit `bound`; Decoded(id, ...) comes later on the event loop.
  void Decode(int id, const QString& image, QSize bound, bool urgent = false);
  // Drops the images not started yet; those being decoded still come.
  void DropWaiting();
  // Images asked for and not answered yet.
  int Outstanding() const;

 signals:
  void Decoded(int id, const glitchmill::ui::DecodedImage& result);

 private:
  struct Job {
    int Id;
    QString Image;
    QSize Bound;
  };
  struct Helper;

  void StartHelper(Helper& helper);
  void Feed(Helper& helper);
  void Read(Helper& helper);
  void HelperEnded(Helper& helper);
  void Finish(Helper& helper, DecodedImage result);

  QString program_;
  std::chrono::milliseconds hangAfter_;
  QString scratch_;
  std::deque<Job> waiting_;
  std::vector<std::unique_ptr<Helper>> helpers_;
  bool noDecoder_ = false;
  QString noDecoderWhy_;
};

}  // namespace glitchmill::ui
