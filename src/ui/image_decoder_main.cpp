// glitchmill-decoder: decodes images for the window, out of the window's process. The decoders
// are exactly what a user of the window is breaking, and one that crashes or hangs on a damaged
// copy must take only this helper down.
//
// It reads requests from standard input, one a line, fields separated by tabs:
//   ID <tab> WIDTH <tab> HEIGHT <tab> IMAGE <tab> OUT
// and for each writes "start ID" before it decodes (so that a crash or a hang is pinned on that
// image), then either
//   done ID <tab> WIDTH <tab> HEIGHT <tab> WHAT THE DECODER SAID
// with the pixels, scaled to fit WIDTH x HEIGHT, written to OUT as raw premultiplied ARGB rows,
// or
//   failed ID <tab> WHAT THE DECODER SAID
// Paths are UTF-8. It ends at the end of its input.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRgb>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

#include "ui/decoding_protocol.h"

namespace {

// What the decoders said while decoding one image: a part decoded often comes only with a
// warning ("Premature end of JPEG file").
QStringList said;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  said << message.trimmed();
}

void Answer(const std::string& line) { std::cout << line << '\n' << std::flush; }

std::string Oneline(QString text) {
  text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  return text.toStdString();
}

// The picture's undecoded part as viewers show transparency: a grey checkerboard of 8-pixel
// squares, in `format` at `size`. A palette or one-bit picture takes its first entry instead (its
// palette is the file's).
QImage NeutralImage(QSize size, QImage::Format format) {
  if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
      format == QImage::Format_MonoLSB) {
    QImage image(size, format);
    image.setColorTable({qRgb(0x99, 0x99, 0x99), qRgb(0xCC, 0xCC, 0xCC)});
    image.fill(0);
    return image;
  }
  QImage checker(size, QImage::Format_ARGB32);
  for (int y = 0; y < checker.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(checker.scanLine(y));
    for (int x = 0; x < checker.width(); ++x)
      row[x] = ((x / 8 + y / 8) % 2) != 0 ? qRgb(0xCC, 0xCC, 0xCC) : qRgb(0x99, 0x99, 0x99);
  }
  return format == QImage::Format_ARGB32 ? checker : checker.convertToFormat(format);
}

// Lays a picture's transparent parts over the neutral pattern, as viewers show them: a GIF cut
// short ends in transparency too (Qt's decoder says nothing of it), and it is shown alike.
void OverNeutral(QImage& image) {
  const QImage under = NeutralImage(image.size(), QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* pattern = reinterpret_cast<const QRgb*>(under.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Premultiplied: the pattern shows through by what the pixel leaves of it.
      const int rest = 255 - qAlpha(row[x]);
      const auto blend = [&](int over, int back) { return over + (back * rest + 127) / 255; };
      row[x] = qRgb(blend(qRed(row[x]), qRed(pattern[x])), blend(qGreen(row[x]), qGreen(pattern[x])),
                    blend(qBlue(row[x]), qBlue(pattern[x])));
    }
  }
}

// A reader of the image at `path`, set to decode at the size shown where the format can (a big
// JPEG is then never decoded whole).
void Prepare(QImageReader& reader, QSize bound) {
  const QSize full = reader.size();
  if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
    reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
}

void Decode(const glitchmill::ui::DecodeRequest& request) {
  said.clear();
  Answer("start " + std::to_string(request.Id));
  const QString path = QString::fromStdString(request.ImagePath);
  const QSize bound(request.Width, request.Height);
  QImageReader reader(path);
  Prepare(reader, bound);
  QImage image;
  const bool whole = reader.read(&image);
  if (!whole && !image.isNull()) {
    // A decoder that gives up part way hands back the image it decoded into, the rest of it as
    // that memory was: left over from pictures decoded before. Decoded again into an image of
    // ours, filled with the neutral pattern at exactly the size and format the decoder works at
    // (known now: a JPEG at libjpeg's scale, not the size asked for), the rest is that pattern,
    // whatever was decoded before, as long as the decoder kept our memory.
    const QString why = reader.errorString();
    QImage neutral = NeutralImage(image.size(), image.format());
    const uchar* ours = neutral.constBits();
    image = QImage();
    said.clear();
    QImageReader again(path);
    Prepare(again, bound);
    again.read(&neutral);
    if (neutral.constBits() != ours) {
      Answer("failed " + std::to_string(request.Id) + "\t" +
             Oneline(why + " (the part decoded cannot be told from the rest)"));
      return;
    }
    image = neutral;
    said.prepend(why);
  }
  if (image.isNull()) {
    QString why = reader.errorString();
    if (!said.isEmpty()) why += " (" + said.join("; ") + ")";
    Answer("failed " + std::to_string(request.Id) + "\t" + Oneline(why));
    return;
  }
  if (image.width() > bound.width() || image.height() > bound.height())
    image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.hasAlphaChannel()) OverNeutral(image);
  QFile out(QString::fromStdString(request.OutPath));
  bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (int row = 0; written && row < image.height(); ++row) {
    const auto* bytes = reinterpret_cast<const char*>(image.constScanLine(row));
    written = out.write(bytes, qint64(image.width()) * 4) == qint64(image.width()) * 4;
  }
  out.close();
  if (!written) {
    Answer("failed " + std::to_string(request.Id) + "\tcannot write " + request.OutPath);
    return;
  }
  Answer("done " + std::to_string(request.Id) + "\t" + std::to_string(image.width()) + "\t" +
         std::to_string(image.height()) + "\t" + Oneline(said.join("; ")));
}

}  // namespace

int main(int argc, char** argv) {
  // The application object is what finds the image format plugins.
  QCoreApplication application(argc, argv);
  qInstallMessageHandler(Collect);
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto request = glitchmill::ui::ParseDecodeRequest(line)) Decode(*request);
  }
  return 0;
}
