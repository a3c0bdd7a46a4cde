#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>

class QProgressDialog;
class QWidget;

namespace glitchmill::ui {

// Work done on the event loop's thread that may take long: a run, Apply All, saving or loading
// the list. The work reports how far it has come through Advance; once it has taken about a
// second, a dialog over the window shows its progress (done, of how many, time left) and a
// Cancel button, and events are let through every few dozen milliseconds, so the window behind
// repaints while its input (mouse, keys, wheel, drops) is kept away from it. Before that nothing
// is let through: a click cannot start other work inside this one.
//
// The window's input is held back by a filter rather than by Qt's window modality, which would
// also refuse the window system's close (title bar, Alt+F4): that close must reach the window,
// which cancels the work and closes once it stopped (CancelAndCloseOwner).
//
// One at a time; Active() is the one going on, for the window's close and idle handlers.
class LongWorkProgress : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShownAfter{1000};

  // `what`: the dialog's first words ("Corrupting"); `unit`: what is counted ("iterations").
  LongWorkProgress(QWidget* owner, QString what, QString unit);
  ~LongWorkProgress() override;
  LongWorkProgress(const LongWorkProgress&) = delete;
  LongWorkProgress& operator=(const LongWorkProgress&) = delete;

  static LongWorkProgress* Active();

  // How far the work has come; false once it is to stop (Cancel, or the window closing).
  bool Advance(std::int64_t done, std::int64_t total);
  bool CancelRequested() const { return cancelled_; }
  // Stops the work at its next look-up, and closes the window it belongs to once the work has
  // ended and its handler returned.
  void CancelAndCloseOwner();
  // Takes the dialog away for a box about the work (its end, a warning); the next Advance
  // brings it back.
  void HideDialog();
  // After a Cancel: the one box saying what was cancelled and how far it got, then `outcome`
  // (what became of the work done). Nothing when the window is closing.
  void ShowCancelled(const QString& outcome);

  // "{what} cancelled after {done} of {total} {unit}: {outcome}" ("Saving cancelled after 4,096
  // of 1,000,000 rows: ...").
  static QString CancelledText(const QString& what, const QString& unit, std::int64_t done,
                               std::int64_t total, const QString& outcome);

  // The dialog's text for `done` of `total` after `elapsed`.
  static QString ProgressText(const QString& what, const QString& unit, std::int64_t done,
                              std::int64_t total, std::chrono::milliseconds elapsed);

 private:
  void ShowDialog();

  QPointer<QWidget> owner_;
  QString what_;
  QString unit_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastEvents_;
  QProgressDialog* dialog_ = nullptr;
  QObject* inputBlocker_ = nullptr;  // while the dialog is up
  std::int64_t done_ = 0;            // as last told by Advance
  std::int64_t total_ = 0;
  bool cancelled_ = false;
  bool closeOwner_ = false;
  bool hidden_ = false;
  LongWorkProgress* previous_;
};

}  // namespace glitchmill::ui
