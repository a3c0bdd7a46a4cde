#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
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

// Which pictures a pool decodes first.
enum class DecodePriority {
  InTurn,  // in the order asked for: the gallery's thumbnails
  First,   // before every picture waiting: the one the user opened to look at
};

// Decodes images in helper processes (glitchmill-decoder), a few at once, so that a decoder that
// crashes or hangs on a damaged image takes down only its helper: that image is reported as
// having crashed or hung the decoder, the helper is started again, and the rest go on.
class DecoderPool : public QObject {
  Q_OBJECT

 public:
  // `helper`: the decoder program; `helpers`: how many run at once; a decode that takes longer
  // than `hangAfter` is a hang. `scratch`: a private folder for the pixels passed back.
  DecoderPool(QString helper, int helpers, std::chrono::milliseconds hangAfter, QString scratch,
              QObject* parent = nullptr);
  // Ends every helper.
  ~DecoderPool() override;

  // What became of one image asked for.
  using Answer = std::function<void(const DecodedImage&)>;

  // Asks for `image` scaled to fit `bound`; `answer` gets it on the event loop, once.
  void Decode(const QString& image, QSize bound, DecodePriority priority, Answer answer);
  // Drops the images not started yet, unanswered; those being decoded are still answered.
  void DropWaiting();
  // Images asked for and not answered yet.
  int Outstanding() const;

 private:
  struct Job {
    int Id;  // the helper's answer names it
    QString Image;
    QSize Bound;
    Answer Answered;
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
  int nextId_ = 0;
  std::deque<Job> waiting_;
  std::vector<std::unique_ptr<Helper>> helpers_;
  bool noDecoder_ = false;
  QString noDecoderWhy_;
};

}  // namespace glitchmill::ui
