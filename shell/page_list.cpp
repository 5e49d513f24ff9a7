/*
 * Draws one clickable row per page of the kernel's form and keeps that drawing in step with a
 * kernel it mostly has to poll. A repeating timer compares the page count and the last painted
 * page with the kernel's and recounts or repaints on a difference, while the free functions let
 * other code ask for this at once. Painting, hit testing and scrolling share the same row
 * geometry, shifted by the scroll bar's value. A click goes out through a replaceable callback,
 * and a delayed timer then returns the focus through the shell services.
 */
#include "shell/page_list.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdlib>

#include "kernel/kernel.h"
#include "shell/shell_commands.h"
#include "shell/shell_services.h"
#include "shell/ui_flags.h"

namespace {

PageList* g_pageList = nullptr;

// Fills the tiles, the list and the box behind each number alike, so that no edges show between
// them.
const QColor kListGrey(192, 192, 192);

// The two tiles side by side: a sheet with a folded corner, bright for the
// current page, grey for the others.
QPixmap MakeTiles() {
  QPixmap tiles(2 * PAGE_TILE_WIDTH, PAGE_TILE_HEIGHT);
  tiles.fill(kListGrey);
  QPainter p(&tiles);
  for (int i = 0; i < 2; ++i) {
    const int x = i * PAGE_TILE_WIDTH;
    QPainterPath sheet;
    sheet.moveTo(x + 3, 2);
    sheet.lineTo(x + 14, 2);
    sheet.lineTo(x + 19, 7);
    sheet.lineTo(x + 19, 25);
    sheet.lineTo(x + 3, 25);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(i == 0 ? QColor(255, 255, 255) : QColor(224, 224, 224));
    p.drawPath(sheet);
    p.drawLine(x + 14, 2, x + 14, 7);
    p.drawLine(x + 14, 7, x + 19, 7);
    p.setPen(QPen(i == 0 ? QColor(0, 0, 160) : QColor(150, 150, 150), 1));
    for (int y = 11; y <= 21; y += 3) p.drawLine(x + 6, y, x + 16, y);
  }
  return tiles;
}

}  // namespace

PageList* ThePageList() { return g_pageList; }

PageList::PageList(QWidget* parent) : QAbstractScrollArea(parent), tiles_(MakeTiles()) {
  g_pageList = this;
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  rowFont_ = QFont(QStringLiteral("Arial"));
  rowFont_.setPixelSize(12);
  rowFont_.setWeight(QFont::Bold);
  rowFont_.setStyleHint(QFont::SansSerif);
  verticalScrollBar()->setSingleStep(PAGE_ROW_HEIGHT);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  gotoPage_ = [](int page) { ViewCommands::GotoPage(page); };
  // The count is still 0 here, so no rows are painted until the first timer tick finds a different
  // number and recounts.
  SetScrollHeight(pageCount_ * PAGE_ROW_HEIGHT + PAGE_ROW_TOP);
  recount_.start(PAGE_RECOUNT_MS, this);
}

PageList::~PageList() {
  recount_.stop();
  // A list created later may have registered itself already; only the own entry is cleared.
  if (g_pageList == this) g_pageList = nullptr;
}

// The bar covers only what does not fit: 10 pages give 400 pixels, and a viewport of 300 leaves
// the range 0 to 100. When everything fits, the range is 0 to 0.
void PageList::SetScrollHeight(int height) {
  scrollHeight_ = height;
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
}

int PageList::ScrollPosition() const { return verticalScrollBar()->value(); }

void PageList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The range depends on the viewport's height, so it is computed again for the unchanged row
  // height.
  SetScrollHeight(scrollHeight_);
}

void PageList::RecountPages() {
  pageCount_ = HighestPage() + 1;
  // The top margin needs no extra height: the last of n tiles ends at 10 + 40(n - 1) + 27 = 40n -
  // 3.
  SetScrollHeight(pageCount_ * PAGE_ROW_HEIGHT);
  viewport()->update();
}

int PageList::RowFromPoint(const QPoint& point) const {
  const int y = point.y() + ScrollPosition();
  // At y = 95 this gives (95 - 10) / 40 = row 2. The division truncates toward zero, so the margin
  // above the first tile also counts as row 0.
  return (std::abs(y) - PAGE_ROW_TOP) / PAGE_ROW_HEIGHT;
}

void PageList::EnsureCurrentVisible() {
  if (g_kernel == nullptr) return;
  const int current = g_kernel->currentPage;
  const int firstVisible = RowFromPoint(QPoint(0, 0));
  const int lastVisible = RowFromPoint(QPoint(0, viewport()->height()));
  QScrollBar* bar = verticalScrollBar();
  if (current < firstVisible) {
    int position = bar->value() - (firstVisible - current) * PAGE_ROW_HEIGHT;
    // Close to the top the list goes all the way up, which shows the margin too.
    if (position < 50) position = 0;
    bar->setValue(position);
  } else if (current > lastVisible) {
    // The last visible row may be cut off, hence one row more. With a viewport of 200 at position
    // 0 the last row is 4; going to row 6 scrolls by 3 x 40 = 120, which puts its tile at y = 130.
    int position = bar->value() + (current - lastVisible + 1) * PAGE_ROW_HEIGHT;
    if (position > scrollHeight_ - PAGE_ROW_HEIGHT) position = scrollHeight_;
    bar->setValue(position);  // the bar holds it to its range
  }
}

void PageList::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), kListGrey);
  p.setFont(rowFont_);
  p.setBackground(kListGrey);
  p.setBackgroundMode(Qt::OpaqueMode);
  const std::int32_t current = g_kernel != nullptr ? g_kernel->currentPage : 0;
  // The timer compares this with the kernel's page to notice a switch nobody reported.
  paintedPage_ = current;
  const int origin = ScrollPosition();
  const int ascent = QFontMetrics(rowFont_, viewport()).ascent();
  for (int i = 0; i < pageCount_; ++i) {
    const int y = PAGE_ROW_TOP + PAGE_ROW_HEIGHT * i - origin;
    // The 10 pixels of slack keep rows whose marker line lies just outside the tile.
    if (y + PAGE_ROW_HEIGHT < event->rect().top() - 10 || y - 10 > event->rect().bottom()) continue;
    const QRect tile(10, y, PAGE_TILE_WIDTH, PAGE_TILE_HEIGHT);
    if (i == current) {
      p.drawPixmap(tile, tiles_, QRect(0, 0, PAGE_TILE_WIDTH, PAGE_TILE_HEIGHT));
      p.setPen(QColor(128, 128, 128));
      p.drawLine(0, y - 3, 3000, y - 3);
      p.setPen(QColor(255, 255, 255));
      p.drawLine(0, y + 33, 3000, y + 33);
    } else {
      p.drawPixmap(tile, tiles_, QRect(PAGE_TILE_WIDTH, 0, PAGE_TILE_WIDTH, PAGE_TILE_HEIGHT));
    }
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the number at y + 15.
    p.drawText(32, y + 15 + ascent, QString::number(i + 1));
  }
}

void PageList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int row = RowFromPoint(event->position().toPoint());
    // Clicks below the last row are ignored.
    if (row < pageCount_) {
      if (gotoPage_) gotoPage_(row);
      StartFocusTimer(this);
      viewport()->update();
    }
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void PageList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (passFocusOn_) StartFocusTimer(this);
}

void PageList::timerEvent(QTimerEvent* event) {
  if (event->timerId() != recount_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  if (g_kernel == nullptr) return;
  if (pageCount_ != HighestPage() + 1) {
    // Repaints as well, so a page switch in the same tick needs no check of its own.
    RecountPages();
  } else if (paintedPage_ != g_kernel->currentPage) {
    viewport()->update();  // a page switch the list was not told of
  }
}

void PageListFollowPage() {
  if (PageList* list = ThePageList()) {
    list->EnsureCurrentVisible();
    list->viewport()->update();
  }
}

void PageListRepaint() {
  if (PageList* list = ThePageList()) list->viewport()->update();
}

void StartFocusTimer(QWidget* from) {
  if (from == nullptr) return;
  // Each widget keeps one timer, found again by its name, so repeated calls restart it rather than
  // pile up. As a child it is deleted with the widget.
  auto* timer = from->findChild<QTimer*>(QStringLiteral("focusHandBack"), Qt::FindDirectChildrenOnly);
  if (timer == nullptr) {
    timer = new QTimer(from);
    timer->setObjectName(QStringLiteral("focusHandBack"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, from, [] {
      // Looked up when the timer fires, since the services may be gone by then.
      if (ShellServices* services = Services()) services->FocusView();
    });
  }
  timer->start(FOCUS_HANDBACK_MS);
}
