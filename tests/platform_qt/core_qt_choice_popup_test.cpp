// The Qt list choice: a popup list under the asking field, answered by keys,
// a click, or closed without a choice.
#include "platform/qt/qt_choice_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

#include "core_qt_app.h"
#include "platform/headless_view.h"

namespace {

// A view whose native window is a real widget, so the popup has an owner.
class WidgetView : public HeadlessView {
 public:
  // Keeps only a pointer, so the widget must outlive the view; the fixture ensures this by
  // declaring the widget first.
  explicit WidgetView(QWidget* widget) : widget_(widget) {}
  void* NativeWindow() const override { return widget_; }

 private:
  QWidget* widget_;
};

struct Seen {
  bool shown = false;
  QStringList items;
  QRect geometry;
  QPoint anchorBottomLeft;
};

class QtChoicePopupTest : public ::testing::Test {
 protected:
  QtChoicePopupTest() : view_(&owner_) {
    owner_.setGeometry(100, 100, 400, 300);
    owner_.show();
  }

  // Runs the choice; as soon as the popup shows, act gets its list.
  int ChooseWith(const ChoiceRequest& request, std::function<void(QListWidget*)> act) {
    // Choose returns only once the popup is answered or closed, so the test has to act from a
    // timer while that call is waiting. The locals captured by reference stay valid because this
    // function does not return before it.
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
      if (list == nullptr || acted || !list->isVisible()) return;
      // Set before act runs, so a further timer tick cannot act on the list a second time.
      acted = true;
      seen_.shown = true;
      // Everything is copied before act gets the list, because act usually closes it and the
      // checks run after that.
      for (int i = 0; i < list->count(); ++i) seen_.items << list->item(i)->text();
      seen_.geometry = list->geometry();
      seen_.anchorBottomLeft = owner_.mapToGlobal(QPoint(request.anchor.left, request.anchor.bottom));
      act(list);
    });
    poll.start(10);
    // A popup left open after ten seconds is closed, so that the test ends.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    guard.start(10000);
    return popup_.Choose(request);
  }

  ChoiceRequest Request() const {
    ChoiceRequest request;
    request.owner = &view_;
    request.title = "Auswahl";
    request.items = {"Berlin", "Hamburg", "M\xFC" "nchen"};
    request.anchor = {20, 30, 220, 48};
    return request;
  }

  static void Key(QListWidget* list, int key) {
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // its effect is complete when this returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
  }

  // Members are initialized in the order of declaration. Below the widget this would come too
  // late, since Qt does not allow a QWidget without a QApplication.
  bool app_ = CoreQtApp() != nullptr;  // before any widget
  QWidget owner_;
  WidgetView view_;
  QtChoicePopup popup_;
  Seen seen_;
};

TEST_F(QtChoicePopupTest, EnterChoosesTheCurrentItemOfTheListUnderTheField) {
  const int answer = ChooseWith(Request(), [](QListWidget* list) {
    // From row 0 two steps down lead to row 2, and the answer is that index, counted from 0.
    list->setCurrentRow(0);
    Key(list, Qt::Key_Down);
    Key(list, Qt::Key_Down);
    Key(list, Qt::Key_Return);
  });
  EXPECT_EQ(answer, 2);
  ASSERT_TRUE(seen_.shown);
  // The request holds Windows-1252 bytes, the list shows Unicode: \xFC has to arrive as ü.
  EXPECT_EQ(seen_.items, (QStringList{"Berlin", "Hamburg", QString::fromUtf16(u"München")}));
  EXPECT_EQ(seen_.geometry.topLeft(), seen_.anchorBottomLeft);
  // The anchor runs from 20 to 220, hence 200.
  EXPECT_GE(seen_.geometry.width(), 200);  // at least as wide as the field
}

TEST_F(QtChoicePopupTest, AClickOnAnItemChoosesIt) {
  const int answer = ChooseWith(Request(), [](QListWidget* list) {
    // The item's rectangle is in viewport coordinates, and an item view takes its mouse input
    // through the viewport, so both events go there and not to the list itself.
    const QRect item = list->visualItemRect(list->item(1));
    QMouseEvent press(QEvent::MouseButtonPress, item.center(), list->viewport()->mapToGlobal(item.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, item.center(),
                        list->viewport()->mapToGlobal(item.center()), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
  });
  EXPECT_EQ(answer, 1);
}

TEST_F(QtChoicePopupTest, EscapeOrClosingWithoutAChoiceCancels) {
  // The same popup object is asked several times in a row, so a cancelled round must leave nothing
  // behind for the next.
  EXPECT_EQ(ChooseWith(Request(), [](QListWidget* list) { Key(list, Qt::Key_Escape); }), CHOICE_CANCELLED);
  EXPECT_EQ(ChooseWith(Request(), [](QListWidget* list) { list->close(); }), CHOICE_CANCELLED);
  // Enter without a current item chooses nothing; the popup stays until closed.
  EXPECT_EQ(ChooseWith(Request(),
                       [](QListWidget* list) {
                         list->setCurrentRow(-1);
                         Key(list, Qt::Key_Return);
                         EXPECT_TRUE(list->isVisible());
                         list->close();
                       }),
            CHOICE_CANCELLED);
}

TEST_F(QtChoicePopupTest, AnEmptyListShowsNothing) {
  ChoiceRequest request = Request();
  request.items.clear();
  EXPECT_EQ(ChooseWith(request, [](QListWidget* list) { list->close(); }), CHOICE_CANCELLED);
  // The flag is set only when a visible list was found, so it proves that Choose returned without
  // opening one.
  EXPECT_FALSE(seen_.shown);
}

TEST_F(QtChoicePopupTest, InstallMakesItTheCurrentChoice) {
  // Clearing first makes the comparison below depend on the install call and not on what an
  // earlier test left behind.
  ChoicePopup* before = SetChoicePopup(nullptr);
  InstallQtChoicePopup();
  EXPECT_EQ(&CurrentChoicePopup(), &TheQtChoicePopup());
  // Puts the earlier choice back, except when that was the Qt popup itself; then null is set.
  SetChoicePopup(before == &TheQtChoicePopup() ? nullptr : before);
}

}  // namespace
