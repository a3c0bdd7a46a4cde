#include "ui/long_work_progress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include "ui/modal_boxes.h"

namespace glitchmill::ui {
namespace {

LongWorkProgress* active = nullptr;

// How often events are let through once the dialog shows: often enough to repaint smoothly,
// seldom enough to cost the work nothing.
constexpr std::chrono::milliseconds kEventsEvery{40};
constexpr int kSteps = 1000;

QString Number(std::int64_t value) { return QLocale(QLocale::English).toString(value); }

QString Duration(std::chrono::seconds left) {
  const auto seconds = left.count();
  if (seconds < 60) return QString("%1 s").arg(seconds);
  if (seconds < 3600) return QString("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
  return QString("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// Keeps the input of one window (and everything in it) away from it; all else passes, the
// window system's close among it.
class InputBlocker : public QObject {
 public:
  InputBlocker(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && window_ != nullptr && widget->window() == window_;
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

  QPointer<QWidget> window_;
};

}  // namespace

LongWorkProgress::LongWorkProgress(QWidget* owner, QString what, QString unit)
    : owner_(owner),
      what_(std::move(what)),
      unit_(std::move(unit)),
      started_(std::chrono::steady_clock::now()),
      lastEvents_(started_),
      previous_(active) {
  active = this;
}

LongWorkProgress::~LongWorkProgress() {
  delete inputBlocker_;
  delete dialog_;
  active = previous_;
  // Closed once the handler that did the work has returned, when nothing holds it open.
  if (closeOwner_ && owner_ != nullptr) {
    QTimer::singleShot(0, owner_, [owner = owner_] {
      if (owner != nullptr) owner->close();
    });
  }
}

LongWorkProgress* LongWorkProgress::Active() { return active; }

QString LongWorkProgress::ProgressText(const QString& what, const QString& unit, std::int64_t done,
                                       std::int64_t total, std::chrono::milliseconds elapsed) {
  QString text = QString("%1: %2 of %3 %4").arg(what, Number(done), Number(total), unit);
  if (done > 0 && total > done) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        elapsed * (static_cast<double>(total - done) / static_cast<double>(done)));
    // Under a second is said so, never "about 0 s".
    text += left.count() == 0 ? QString(", less than a second left")
                              : QString(", about %1 left").arg(Duration(left));
  }
  return text;
}

bool LongWorkProgress::Advance(std::int64_t done, std::int64_t total) {
  if (cancelled_) return false;
  done_ = done;
  total_ = total;
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < kShownAfter || now - lastEvents_ < kEventsEvery) return true;
  lastEvents_ = now;
  if (dialog_ == nullptr) ShowDialog();
  if (hidden_) {
    hidden_ = false;
    dialog_->show();
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
  dialog_->setLabelText(ProgressText(what_, unit_, done, total, elapsed));
  dialog_->setValue(total > 0 ? static_cast<int>(done * kSteps / total) : 0);
  // Only with the dialog up: it keeps input away from the window behind.
  QCoreApplication::processEvents();
  if (dialog_->wasCanceled()) cancelled_ = true;
  return !cancelled_;
}

void LongWorkProgress::ShowDialog() {
  dialog_ = new QProgressDialog(owner_);
  dialog_->setObjectName("LongWorkProgress");
  dialog_->setWindowTitle(what_);
  // Not modal: see the class comment. The window's input is held back while the dialog lives.
  if (owner_ != nullptr) {
    inputBlocker_ = new InputBlocker(owner_->window(), nullptr);
    QCoreApplication::instance()->installEventFilter(inputBlocker_);
  }
  dialog_->setRange(0, kSteps);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumWidth(360);
  connect(dialog_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
  dialog_->show();
}

void LongWorkProgress::CancelAndCloseOwner() {
  cancelled_ = true;
  closeOwner_ = true;
}

QString LongWorkProgress::CancelledText(const QString& what, const QString& unit,
                                        std::int64_t done, std::int64_t total,
                                        const QString& outcome) {
  return QString("%1 cancelled after %2 of %3 %4: %5")
      .arg(what, Number(done), Number(total), unit, outcome);
}

void LongWorkProgress::ShowCancelled(const QString& outcome) {
  if (closeOwner_) return;
  HideDialog();
  Boxes().ShowInformation(CancelledText(what_, unit_, done_, total_, outcome));
}

void LongWorkProgress::HideDialog() {
  hidden_ = true;
  if (dialog_ != nullptr) dialog_->hide();
}

}  // namespace glitchmill::ui
