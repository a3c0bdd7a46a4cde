// An image format of the tests' own ("gmfault"), whose decoder fails the way damaged files make
// real decoders fail: a file starting "GMFAULT" then 'C' crashes it, then 'H' hangs it; any other
// such file decodes to a green square. Installed in an imageformats folder named by
// QT_PLUGIN_PATH, it is loaded by the window's decoder program like any format plugin.

#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr char kMagic[] = "GMFAULT";

class FaultImageHandler : public QImageIOHandler {
 public:
  static bool CanRead(QIODevice* device) {
    return device != nullptr && device->peek(7) == QByteArray(kMagic);
  }
  bool canRead() const override {
    if (!CanRead(device())) return false;
    setFormat("gmfault");
    return true;
  }
  bool read(QImage* image) override {
    const QByteArray bytes = device()->readAll();
    const char what = bytes.size() > 7 ? bytes[7] : '\0';
    if (what == 'C') std::abort();
    if (what == 'H')
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    *image = QImage(40, 30, QImage::Format_RGB32);
    image->fill(Qt::green);
    return true;
  }
};

class FaultImagePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "fault_image_plugin.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
    if (format == "gmfault") return CanRead;
    if (!format.isEmpty()) return {};
    return FaultImageHandler::CanRead(device) ? CanRead : Capabilities();
  }
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
    auto* handler = new FaultImageHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
  }
};

}  // namespace

#include "fault_image_plugin.moc"
