// The graphics handler's bookkeeping: repaint requests, scrolling, the zoom
// with its fonts and pens, the page size and the switching between pages.
// Painting itself is page_painter.cpp.
#include "handlers/graphics_handler.h"

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/gdi.h"
#include "handlers/handler_support.h"
#include "kernel/kernel.h"
#include "platform/view_window.h"

namespace {

// A point carried in one word: x in the low 16 bits, y in the high 16 bits.
std::int32_t PointX(Word point) { return static_cast<std::int32_t>(point & 0xFFFF); }
// Masked to 16 bits, so a coordinate comes out as 0 to 65535 and never negative: 0x00C80064 gives
// x = 100 and y = 200.
std::int32_t PointY(Word point) { return static_cast<std::int32_t>((point >> 16) & 0xFFFF); }

DrawRect ToDrawRect(const Rect32& r) { return DrawRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

Word GraphicsHandler::Receive(Word, Word cmd, Word p1, Word p2, Word) {
  switch (cmd) {
    case CM_CONSTRUCT: return Construct();
    case CM_DESTRUCT: return Destruct();
    case CM_LOCK:
      k_.paintLock = static_cast<std::int32_t>(p1);
      return RC_DONE;
    case CM_INVALIDATE: return Invalidate(p1, p2);
    case CM_SCROLLED:
      for (Word id = 0; id <= k_.highestId; ++id) {
        if (k_.Object(id) != nullptr) SendCommand(H_GMO(), id, CM_SCROLLED, 0, 0, 0);
      }
      return RC_DONE;
    case CM_SHOWPOINT: return ShowPoint(p1, p2);
    case CM_ZOOM: return Zoom(p1, p2);
    case CM_UPDATE: return Update(p1);
    case CM_SCROLLHOME: return ScrollHome(p1);
    case CM_SAVESCROLL:
      k_.savedScrollX = g_shared.scrollX;
      k_.savedScrollY = g_shared.scrollY;
      return RC_DONE;
    case CM_RESTORESCROLL: return RestoreScroll();
    case CM_OBJECTAT: return ObjectAt(p1, p2);
    case CM_RESETSCROLL: return ResetScroll();
    case CM_TICK: return Tick();
    case CM_PAINTPAGE: return PaintPage(p2);
    case CM_REPAINTPAGE: return RepaintPage(p1);
    case CM_GOTOPAGE: return GotoPage(p1);
    case CM_NEXTPAGE:
      SendCommand(H_GMO(), H_GMO(), CM_GOTOPAGE, Word{k_.currentPage} + 1, 0, 0);
      return RC_DONE;
    case CM_PREVPAGE:
      if (k_.currentPage > 0) SendCommand(H_GMO(), H_GMO(), CM_GOTOPAGE, Word{k_.currentPage} - 1, 0, 0);
      return RC_DONE;
    case CM_SETPAGESIZE: return SetPageSize(p1, p2);
    case CM_HASNEXTPAGE: return k_.currentPage < GetHighestPage() ? 1 : 0;
    case CM_HASPREVPAGE: return k_.currentPage > 0 ? 1 : 0;
    case CM_FREEZE:
      k_.paintFreeze = static_cast<std::int32_t>(p1);
      return RC_DONE;
    case CM_SCROLLPAINT:
      k_.scrollPaint = 1;
      return RC_DONE;
    default: return RC_UNKNOWN;
  }
}

// A repeated CM_CONSTRUCT first deletes the pens it is about to replace. The locks and the
// kernel's repaint state are cleared too, so painting starts unblocked.
Word GraphicsHandler::Construct() {
  DeletePen(k_.gridMajorPen);
  DeletePen(k_.gridMinorPen);
  k_.gridMajorPen = CreatePen(PenStyle::Solid, 1, Rgb(g_shared.gridRed, g_shared.gridGreen, g_shared.gridBlue));
  k_.gridMinorPen = CreatePen(PenStyle::Solid, 1, Rgb(GRID_MINOR_RED, GRID_MINOR_GREEN, GRID_MINOR_BLUE));
  k_.paintLock = k_.paintFreeze = 0;
  k_.fullRepaint = k_.pendingRepaints = k_.scrollPaint = 0;
  return RC_DONE;
}

Word GraphicsHandler::Destruct() {
  DeletePen(k_.gridMajorPen);
  DeletePen(k_.gridMinorPen);
  // Emptied because Construct deletes whatever these fields hold; a stale handle would be deleted
  // twice.
  k_.gridMajorPen = PenHandle{};
  k_.gridMinorPen = PenHandle{};
  return RC_DONE;
}

Word GraphicsHandler::Invalidate(Word id, Word flags) {
  // A request for an id outside the table or an empty slot is ignored.
  FormObjectC* object = k_.Object(id);
  if (object == nullptr) return RC_DONE;
  // The new flags replace the old ones and are kept even for an object on another page, where
  // RepaintPage finds them once that page is current.
  object->repaintFlags = static_cast<std::uint16_t>(flags);
  if (object->page != k_.currentPage) return RC_DONE;
  // A mode bit wins over REPAINT_QUEUE_ONLY: 0x11 is stored as 0x1011 and invalidates the object's
  // rectangle, and 0x2001 invalidates it too. 0x2000 alone queues without touching the window, and
  // 0 queues nothing. The counter counts requests, so an object asked for twice counts twice.
  if (flags & REPAINT_MODE_MASK) {
    ++k_.pendingRepaints;
    object->repaintFlags |= REPAINT_QUEUED;
    Rect32 rect = object->viewRect;
    if (k_.tabOrderMode) rect.top -= 5;  // the tab-order tag stands above the object
    if (ViewWindow* view = KernelView(k_)) view->InvalidateRect(ToDrawRect(*PageToViewRect(&rect)), false);
  } else if (flags & REPAINT_QUEUE_ONLY) {
    ++k_.pendingRepaints;
    object->repaintFlags |= REPAINT_QUEUED;
  }
  return RC_DONE;
}

// Queues the objects of the current page that still carry a mode bit from an earlier Invalidate,
// then invalidates the whole window. With p1 zero it also updates the window at once and sends
// CM_SCROLLED to H_EMO.
Word GraphicsHandler::RepaintPage(Word p1) {
  for (Word id = 0; id <= k_.highestId; ++id) {
    FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->page != k_.currentPage || !(object->repaintFlags & REPAINT_MODE_MASK)) {
      continue;
    }
    object->repaintFlags |= REPAINT_QUEUED;
    ++k_.pendingRepaints;
  }
  ViewWindow* view = KernelView(k_);
  if (view != nullptr) view->Invalidate(true);
  if (p1 == 0) {
    if (view != nullptr) view->UpdateNow();
    SendCommand(H_GMO(), H_EMO(), CM_SCROLLED, 0, 0, 0);
  }
  return RC_DONE;
}

Word GraphicsHandler::Update(Word p1) {
  // Both fields are set before UpdateNow, so that the painting it triggers sees them.
  if (p1 != 0) k_.fullRepaint = 1;
  k_.pendingRepaints = 0;
  if (ViewWindow* view = KernelView(k_)) view->UpdateNow();
  return RC_DONE;
}

Word GraphicsHandler::Tick() {
  if (k_.pendingRepaints != 0) {
    if (ViewWindow* view = KernelView(k_)) view->UpdateNow();
  }
  return RC_DONE;
}

void GraphicsHandler::ComputeZoomedPageSize() {
  const auto zoom = static_cast<std::int64_t>(g_shared.zoom);
  // Multiplied in 64 bits before dividing, as the product can exceed 32 bits at a high zoom; the
  // fraction is dropped. At 150 % a page 801 wide becomes 120150 / 100 = 1201.
  g_shared.zoomedWidth = static_cast<std::int32_t>(zoom * g_shared.pageWidth / 100);
  g_shared.zoomedHeight = static_cast<std::int32_t>(zoom * g_shared.pageHeight / 100);
}

// Renews what depends on the zoom: page size, fonts and pens first, then the objects, so that they
// find the new values in place. A percent of 0 keeps the current zoom but still does all the
// rebuilding.
Word GraphicsHandler::Zoom(Word repaint, Word percent) {
  // A zoom below 1 % would divide by zero wherever units are converted back;
  // one beyond 10000 times would overflow the zoomed sizes and font heights.
  if (percent < 0 || percent > 1000000) return RC_DONE;
  if (percent != 0) g_shared.zoom = static_cast<float>(percent);
  ComputeZoomedPageSize();
  k_.fontList.BuildFonts(static_cast<int>(g_shared.zoom), static_cast<int>(repaint));

  // Whole multiples only: 250 % gives 2, while 50 % gives 0 and is raised to 1.
  int factor = static_cast<int>(g_shared.zoom / 100);
  if (factor < 1) factor = 1;
  g_shared.penWidthFactor = factor;
  RebuildBlackPens(k_, k_.formSetup.creatorversion > CREATOR_VERSION_SCALED_PENS ? factor : 1);

  for (Word id = 0; id <= k_.highestId; ++id) {
    if (k_.Object(id) != nullptr) SendCommand(H_CMO(), id, CM_ZOOM, repaint, 0, 0);
  }
  if (repaint != 0) {
    ViewWindow* view = KernelView(k_);
    if (view != nullptr) view->Invalidate(true);
    // The whole window has just been invalidated, which covers the counted requests, so a later
    // tick need not flush them.
    k_.pendingRepaints = 0;
    if (view != nullptr) view->UpdateNow();
    SendCommand(H_GMO(), H_EMO(), CM_ZOOM, repaint, 0, 0);
  }
  return RC_DONE;
}

void GraphicsHandler::SyncScroll() { SendToView(k_, VCMD_SYNCSCROLL, 0); }

Word GraphicsHandler::ShowPoint(Word mode, Word point) {
  if (g_shared.showPoint == 0) return RC_DONE;
  const std::int32_t x = PointX(point), y = PointY(point);
  // Mode 1 scrolls even if the point is already visible, leaving up to 100 units before it: x =
  // 350 gives scrollX 250, x = 60 gives 0. Other modes scroll only when the point is outside the
  // visible part.
  if (mode == 1) {
    g_shared.scrollX = x - 100 > 0 ? x - 100 : 0;
    g_shared.scrollY = y - 100 > 0 ? y - 100 : 0;
    SyncScroll();
    return RC_DONE;
  }
  // A strip of 20 at the right and 40 at the bottom counts as outside. With scrollX 0 and a client
  // width of 800, x = 780 is still visible, while 790 scrolls to 790 - 400 = 390.
  const bool outside = x < g_shared.scrollX || x > g_shared.scrollX + g_shared.clientWidth - 20 ||
                       y < g_shared.scrollY || y > g_shared.scrollY + g_shared.clientHeight - 40;
  if (outside) {
    // The view clamps the origin to the page.
    g_shared.scrollX = x - g_shared.clientWidth / 2;
    g_shared.scrollY = y - g_shared.clientHeight / 2;
    SyncScroll();
  }
  return RC_DONE;
}

// Searches from the highest id down, so among overlapping objects the highest id wins. A negative
// kind accepts the first hit; otherwise the search goes on past an object whose CM_GETKIND answer
// differs.
Word GraphicsHandler::ObjectAt(Word kind, Word point) {
  const std::int32_t x = PointX(point), y = PointY(point);
  for (Word id = k_.highestId; id >= 0; --id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->page != k_.currentPage || !PtInRectIncl(&object->viewRect, x, y)) continue;
    if (kind < 0 || SendCommand(H_GMO(), id, CM_GETKIND, 0, 0, 0) == kind) return id;
  }
  return ID_NONE;
}

Word GraphicsHandler::ScrollHome(Word p1) {
  g_shared.scrollX = g_shared.scrollY = 0;
  if (p1 == 0) SyncScroll();
  return RC_DONE;
}

Word GraphicsHandler::ResetScroll() {
  g_shared.scrollX = g_shared.scrollY = 0;
  SyncScroll();
  return RC_DONE;
}

Word GraphicsHandler::RestoreScroll() {
  g_shared.scrollX = k_.savedScrollX;
  g_shared.scrollY = k_.savedScrollY;
  SyncScroll();
  return RC_DONE;
}

Word GraphicsHandler::GotoPage(Word page) {
  if (k_.designMode) {
    SendCommand(H_GMO(), H_EMO(), CM_DROPSELECTION, 0, 0, 0);
  } else {
    SendCommand(H_GMO(), H_KMO(), CM_SETFOCUS, -1, 0, 0);
  }
  if (k_.formSetup.autospglobalin) {
    BroadcastCommand(H_GMO(), CM_GLOBVARREPLACE, 0, 0, 0);
    SendCommand(H_GMO(), H_CMO(), CM_TICK, 0, 0, 0);
  }
  SendCommand(H_GMO(), H_CMO(), CM_TICK, 0, 0, 0);
  // Sent while currentPage still names the old page, so that its counted repaints are flushed
  // before the switch.
  SendCommand(H_GMO(), H_GMO(), CM_TICK, reinterpret_cast<Word>(k_.viewWnd), 0, 0);
  k_.currentPage = static_cast<std::int32_t>(page);
  // While painting is locked or frozen only the page number changes: no automatic focus, no scroll
  // reset and no word to the view.
  if (k_.paintLock || k_.paintFreeze) return RC_DONE;
  // FocusFirstOnPage searches currentPage, so it has to run after the assignment.
  if (g_shared.autoFocus && k_.designMode == 0) FocusFirstOnPage(k_, H_GMO());
  SendCommand(H_GMO(), H_GMO(), CM_RESETSCROLL, 0, 0, 0);
  SendToView(k_, VCMD_PAGECHANGED, 0);
  return RC_DONE;
}

Word GraphicsHandler::SetPageSize(Word width, Word height) {
  // An unchanged size must not lose the scroll position or force a repaint.
  if (width == g_shared.pageWidth && height == g_shared.pageHeight) return RC_DONE;
  g_shared.pageWidth = static_cast<std::int32_t>(width);
  g_shared.pageHeight = static_cast<std::int32_t>(height);
  g_shared.scrollX = g_shared.scrollY = 0;
  ComputeZoomedPageSize();
  SyncScroll();
  SendCommand(H_GMO(), H_GMO(), CM_REPAINTPAGE, 0, 0, 0);
  return RC_DONE;
}
