#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "qt_printers.h"
#include "scripted_modal_boxes.h"
#include "ui/unit1.h"

namespace glitchmill::ui::testing {

// A fresh window and fresh module state per test, shown and active, with scripted boxes.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Unit1() = Unit1State{};
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void TearDown() override { form.reset(); }

  // A person's double-click: press, release, double-click, release.
  static void DoubleClick(QWidget* widget, QPoint at = {}) {
    if (at.isNull()) at = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  }

  // Once a dialog of type Dialog shows over the window, `act` is called with it (from the event
  // loop the dialog runs in).
  template <typename Dialog>
  void WhenDialogShows(std::function<void(Dialog&)> act) {
    auto* timer = new QTimer(form.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
      auto* dialog = form->findChild<Dialog*>();
      if (dialog == nullptr || !dialog->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    });
    timer->start();
  }

  // Chooses the first entry of the context menu about to show, once it shows, and records what
  // it offered in `offered`.
  void WhenMenuShows() {
    QTimer::singleShot(0, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      for (QAction* action : menu->actions()) offered << action->text();
      menu->setActiveAction(menu->actions().constFirst());
      QTest::keyClick(menu, Qt::Key_Return);
    });
  }

  static void Focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }

  ScriptedModalBoxes boxes;
  QStringList offered;  // what the last menu WhenMenuShows chose from offered
  std::unique_ptr<TForm1> form;
};

}  // namespace glitchmill::ui::testing
