/*
 * Shows a list of strings as a popup, waits in a nested event loop until it hides, and returns the
 * picked row. The list starts out with the cancelled value, and a click or Enter overwrites it
 * before closing, so other ways of closing count as a cancel. They all end in the same hide event,
 * which stops the loop.
 */
#include "platform/qt/qt_choice_popup.h"

#include <QApplication>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/ui_thread.h"
#include "platform/view_window.h"

namespace {

// The list window: reports its closing and takes Enter as a choice.
class PopupList : public QListWidget {
 public:
  explicit PopupList(QWidget* parent) : QListWidget(parent) {}

  std::function<void()> onHidden;
  int chosen = CHOICE_CANCELLED;

  void Choose(int row) {
    chosen = row;
    close();
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    QListWidget::hideEvent(event);
    if (onHidden) onHidden();
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // currentRow() is -1 when no item is current; Enter then leaves the list open.
        if (currentRow() >= 0) Choose(currentRow());
        return;
      case Qt::Key_Escape:
        close();
        return;
      default:
        QListWidget::keyPressEvent(event);
    }
  }
};

// Size and place of the list: below the anchor and at least as wide, or
// centred on the owner (or the screen) without one; kept on the screen.
QRect PopupGeometry(const PopupList& list, QWidget* owner, const DrawRect& anchor) {
  const int rows = std::min(list.count(), CHOICE_POPUP_ROWS);
  const int frame = 2 * list.frameWidth();
  // Rows are taken to be as tall as the first one.
  const int rowHeight = std::max(list.sizeHintForRow(0), 1);
  int width = list.sizeHintForColumn(0) + frame + 4;
  // With 30 items 12 rows show, and the scroll bar gets its own width so that it does not cover
  // the text.
  if (list.count() > CHOICE_POPUP_ROWS) width += list.verticalScrollBar()->sizeHint().width();
  if (!anchor.IsEmpty()) width = std::max(width, anchor.Width());
  const int height = rows * rowHeight + frame;

  QRect area;
  if (QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  QPoint topLeft;
  if (owner != nullptr && !anchor.IsEmpty()) {
    topLeft = owner->mapToGlobal(QPoint(anchor.left, anchor.bottom));
    // No room below: open above the field.
    if (area.isValid() && topLeft.y() + height > area.bottom() + 1) {
      // bottom() is the last row inside the area, hence the + 1. If the area ends at row 1079, a
      // list 200 high at y 900 would reach 1100, so its lower edge goes to the field's top
      // instead.
      topLeft.setY(owner->mapToGlobal(QPoint(anchor.left, anchor.top)).y() - height);
    }
  } else {
    // Without an owner the anchor cannot be mapped to the screen; it has only widened the list.
    const QRect around = owner != nullptr ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : area;
    topLeft = around.center() - QPoint(width / 2, height / 2);
  }
  QRect geometry(topLeft, QSize(width, height));
  if (area.isValid()) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. A list too big for the screen lines up with its left or top edge.
    geometry.moveLeft(std::clamp(geometry.left(), area.left(), std::max(area.left(), area.right() + 1 - width)));
    geometry.moveTop(std::clamp(geometry.top(), area.top(), std::max(area.top(), area.bottom() + 1 - height)));
  }
  return geometry;
}

}  // namespace

int QtChoicePopup::Choose(const ChoiceRequest& request) {
  if (request.items.empty()) return CHOICE_CANCELLED;
  int answer = CHOICE_CANCELLED;
  RunOnUiThread([&] {
    QWidget* owner = DialogParentFor(request.owner);
    PopupList list(owner);
    list.setWindowFlags(Qt::Popup);
    // The list is a local object, so close() must not delete it.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.setWindowTitle(QStringFromCp1252(request.title));
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, plain mouse moves would not emit itemEntered, and the current row would
    // not follow the pointer.
    list.setMouseTracking(true);
    for (const std::string& item : request.items) list.addItem(QStringFromCp1252(item));
    QObject::connect(&list, &QListWidget::itemEntered, &list,
                     [&list](QListWidgetItem* item) { list.setCurrentItem(item); });
    QObject::connect(&list, &QListWidget::itemClicked, &list,
                     [&list](QListWidgetItem* item) { list.Choose(list.row(item)); });
    list.setGeometry(PopupGeometry(list, owner, request.anchor));

    QEventLoop loop;
    list.onHidden = [&loop] { loop.quit(); };
    list.show();
    list.setFocus();
    // If the list is already hidden here, its quit() has come too early and exec() would wait with
    // nothing to end it.
    if (list.isVisible()) loop.exec();
    // loop is destroyed before list, so the callback that refers to it is dropped first.
    list.onHidden = nullptr;
    answer = list.chosen;
  });
  return answer >= 0 && answer < static_cast<int>(request.items.size()) ? answer : CHOICE_CANCELLED;
}

QtChoicePopup& TheQtChoicePopup() {
  static QtChoicePopup popup;
  return popup;
}

void InstallQtChoicePopup() { SetChoicePopup(&TheQtChoicePopup()); }
