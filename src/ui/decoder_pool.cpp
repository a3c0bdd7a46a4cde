#include "ui/decoder_pool.h"

#include <QFile>
#include <QProcess>
#include <QTimer>
#include <limits>
#include <optional>

#include "ui/decoding_protocol.h"

namespace glitchmill::ui {

struct DecoderPool::Helper {
  int Index = 0;
  QProcess* Process = nullptr;
  QTimer* HangTimer = nullptr;
  std::optional<Job> Current;
  QByteArray Pending;  // output not yet a whole line
  bool Fresh = false;  // started and not heard from yet
};

DecoderPool::DecoderPool(QString helper, int helpers, std::chrono::milliseconds hangAfter,
                         QString scratch, QObject* parent)
    : QObject(parent),
      program_(std::move(helper)),
      hangAfter_(hangAfter),
      scratch_(std::move(scratch)) {
  for (int index = 0; index < std::max(1, helpers); ++index) {
    auto helper = std::make_unique<Helper>();
    helper->Index = index;
    helper->HangTimer = new QTimer(this);
    helper->HangTimer->setSingleShot(true);
    Helper* raw = helper.get();
    connect(helper->HangTimer, &QTimer::timeout, this, [this, raw] {
      if (!raw->Current) return;
      const Job job = std::move(*raw->Current);
      raw->Current.reset();
      // Ended and waited for here, so that its end reports nothing more.
      QProcess* process = raw->Process;
      raw->Process = nullptr;
      process->disconnect(this);
      process->kill();
      process->waitForFinished(5000);
      process->deleteLater();
      DecodedImage result;
      result.How = DecodedImage::Ending::HungDecoder;
      job.Answered(result);
      Feed(*raw);
    });
    helpers_.push_back(std::move(helper));
  }
}

DecoderPool::~DecoderPool() {
  for (auto& helper : helpers_) {
    if (helper->Process == nullptr) continue;
    helper->Process->disconnect(this);
    helper->Process->kill();
    helper->Process->waitForFinished(5000);
    delete helper->Process;
  }
}

void DecoderPool::Decode(const QString& image, QSize bound, DecodePriority priority,
                         Answer answer) {
  Job job{nextId_, image, bound, std::move(answer)};
  // An id only tells the answer of a helper's one request from a late one of its previous.
  nextId_ = nextId_ == std::numeric_limits<int>::max() ? 0 : nextId_ + 1;
  if (priority == DecodePriority::First) {
    waiting_.push_front(std::move(job));
  } else {
    waiting_.push_back(std::move(job));
  }
  for (auto& helper : helpers_) {
    if (waiting_.empty()) break;
    if (!helper->Current) Feed(*helper);
  }
}

void DecoderPool::DropWaiting() { waiting_.clear(); }

int DecoderPool::Outstanding() const {
  int outstanding = static_cast<int>(waiting_.size());
  for (const auto& helper : helpers_) outstanding += helper->Current ? 1 : 0;
  return outstanding;
}

void DecoderPool::StartHelper(Helper& helper) {
  helper.Process = new QProcess(this);
  helper.Pending.clear();
  helper.Fresh = true;
  QProcess* process = helper.Process;
  // What the decoders say goes to the answers; the helper's own stderr is of no use here.
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process, &QProcess::readyReadStandardOutput, this, [this, &helper] { Read(helper); });
  connect(process, &QProcess::finished, this, [this, &helper] { HelperEnded(helper); });
  connect(process, &QProcess::errorOccurred, this, [this, &helper](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) HelperEnded(helper);
  });
  process->start(program_, {});
}

void DecoderPool::Feed(Helper& helper) {
  if (helper.Current || waiting_.empty()) return;
  helper.Current = std::move(waiting_.front());
  waiting_.pop_front();
  if (noDecoder_) {
    DecodedImage result;
    result.How = DecodedImage::Ending::NoDecoder;
    result.Said = noDecoderWhy_;
    Finish(helper, result);
    return;
  }
  if (helper.Process == nullptr) {
    StartHelper(helper);
    // Windows knows at once that a program cannot start: the helper's end has answered this
    // picture, and every other, already.
    if (helper.Process == nullptr) return;
  }
  DecodeRequest request;
  request.Id = helper.Current->Id;
  request.Width = std::max(1, helper.Current->Bound.width());
  request.Height = std::max(1, helper.Current->Bound.height());
  request.ImagePath = helper.Current->Image.toStdString();
  request.OutPath = (scratch_ + "/decoded-" + QString::number(helper.Index)).toStdString();
  helper.Process->write(QByteArray::fromStdString(DecodeRequestLine(request) + "\n"));
  // A helper just started gets as long again to start (a loaded machine, Wine); the time of the
  // decode itself counts from its "start".
  helper.HangTimer->start(helper.Fresh ? 2 * hangAfter_ : hangAfter_);
}

void DecoderPool::Read(Helper& helper) {
  if (helper.Process == nullptr) return;
  helper.Pending += helper.Process->readAllStandardOutput();
  for (qsizetype end = helper.Pending.indexOf('\n'); end >= 0; end = helper.Pending.indexOf('\n')) {
    QByteArray line = helper.Pending.left(end);
    helper.Pending.remove(0, end + 1);
    if (line.endsWith('\r')) line.chop(1);
    const auto answer = ParseDecodeAnswer(line.toStdString());
    if (!answer || !helper.Current || answer->Id != helper.Current->Id) continue;
    helper.Fresh = false;
    if (answer->What == DecodeAnswer::Kind::Start) {
      helper.HangTimer->start(hangAfter_);
      continue;
    }
    DecodedImage result;
    result.Said = QString::fromStdString(answer->Said);
    if (answer->What == DecodeAnswer::Kind::Failed) {
      result.How = DecodedImage::Ending::Rejected;
    } else {
      QFile pixels(scratch_ + "/decoded-" + QString::number(helper.Index));
      QImage image(answer->Width, answer->Height, QImage::Format_ARGB32_Premultiplied);
      const qint64 rowBytes = qint64(answer->Width) * 4;
      bool read = !image.isNull() && pixels.open(QIODevice::ReadOnly) &&
                  pixels.size() == rowBytes * answer->Height;
      for (int row = 0; read && row < image.height(); ++row)
        read = pixels.read(reinterpret_cast<char*>(image.scanLine(row)), rowBytes) == rowBytes;
      pixels.close();
      if (read) {
        result.Image = image;
      } else {
        result.How = DecodedImage::Ending::Rejected;
        result.Said = "the decoded pixels could not be read back";
      }
    }
    Finish(helper, result);
  }
}

void DecoderPool::HelperEnded(Helper& helper) {
  QProcess* process = helper.Process;
  if (process == nullptr) return;
  const bool neverStarted = process->error() == QProcess::FailedToStart;
  // What it wrote before it ended still counts.
  Read(helper);
  helper.Process = nullptr;
  process->disconnect(this);
  process->deleteLater();
  if (neverStarted) {
    noDecoder_ = true;
    noDecoderWhy_ = "the decoder " + program_ + " cannot be started: " + process->errorString();
  }
  if (!helper.Current) return;
  DecodedImage result;
  result.How =
      neverStarted ? DecodedImage::Ending::NoDecoder : DecodedImage::Ending::CrashedDecoder;
  result.Said = neverStarted ? noDecoderWhy_ : QString();
  Finish(helper, result);
}

void DecoderPool::Finish(Helper& helper, DecodedImage result) {
  helper.HangTimer->stop();
  const Answer answered = std::move(helper.Current->Answered);
  helper.Current.reset();
  answered(result);
  Feed(helper);
}

}  // namespace glitchmill::ui
