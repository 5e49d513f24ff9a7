#pragma once
// The page list: the left pane of TREEMODE 2, one row per page of the open
// form (a tile and the page number), the current page marked; a click on a
// row goes to that page. The list keeps no keyboard focus: after it was used
// it hands the focus to the form view.
//
// Rows are 40 pixels apart from y = 10 (row i at 10 + 40 i); the tile is
// 22 x 27 pixels at x = 10, the number at (32, y + 15). The list recounts
// the pages every 500 ms when their number changed, and repaints when the
// current page changed.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPixmap>
#include <cstdint>
#include <functional>

class QWidget;

inline constexpr int PAGE_ROW_HEIGHT = 40;
inline constexpr int PAGE_ROW_TOP = 10;
inline constexpr int PAGE_TILE_WIDTH = 22;
inline constexpr int PAGE_TILE_HEIGHT = 27;
inline constexpr int PAGE_RECOUNT_MS = 500;
inline constexpr int FOCUS_HANDBACK_MS = 250;

class PageList : public QAbstractScrollArea {
 public:
  explicit PageList(QWidget* parent = nullptr);
  ~PageList() override;

  // pageCount := the highest page of the form + 1 (1 without objects); the
  // scroll height pageCount x 40; repaint.
  void RecountPages();
  // Scrolls so that the current page's row is in view.
  void EnsureCurrentVisible();
  // The row of a point of the window (0-based, may be past the last row).
  int RowFromPoint(const QPoint& point) const;
  int PageCount() const { return pageCount_; }
  // When set, the focus the list receives goes on to the form view.
  void SetPassFocusOn(bool on) { passFocusOn_ = on; }
  // How a click goes to a page (the view's page switch); tests replace it.
  void SetGotoPage(std::function<void(int)> gotoPage) { gotoPage_ = std::move(gotoPage); }

  // The total height of the rows that the scroll bar covers.
  int ScrollHeight() const { return scrollHeight_; }
  int ScrollPosition() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetScrollHeight(int height);

  int pageCount_ = 0;
  int scrollHeight_ = 0;
  bool passFocusOn_ = false;
  std::int32_t paintedPage_ = -1;  // the current page of the last paint
  QPixmap tiles_;                   // the current page's tile, then the others'
  QFont rowFont_;
  QBasicTimer recount_;
  std::function<void(int)> gotoPage_;
};

// The one page list; null while there is none.
PageList* ThePageList();

// After the current page changed (frame's next and previous page): the page
// list, when there is one, scrolls the current page into view and repaints.
// PageListRepaint only repaints (a page switch from the view).
void PageListFollowPage();
void PageListRepaint();

// Hands the keyboard focus of `from` (the page list or the form tree) on to
// the form view after 250 ms; a new call restarts the wait.
void StartFocusTimer(QWidget* from);
