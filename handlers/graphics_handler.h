#pragma once
// H_GMO, the kernel's graphics handler: which objects need repainting, the
// painting of the current page into the view's device context, the design
// grid, margins, guide lines and tab-order tags, the scroll origin, the zoom
// with the fonts and pens that depend on it, the page size and the switching
// between pages. Installed by InstallKernelHandlers.
//
// Repaint flags of an object (FormObjectC::repaintFlags): bits 0x1F its
// repaint mode (0x1 paint, 0x10 fill with the form's background first),
// 0x1000 queued for the next paint, 0x2000 in a request: queue without
// invalidating the window.
//
// Every command answers RC_DONE unless its line says otherwise; every other
// number (CM_RESET included) answers RC_UNKNOWN. The view window is the
// kernel's viewWnd: the window words some callers pass in p1 (CM_CONSTRUCT,
// CM_DESTRUCT, CM_TICK) are never read as pointers. CM_ZOOM with a negative
// percentage is refused (the zoom stays): every conversion back to page
// units divides by the zoom; any other is held to ZOOM_MIN..ZOOM_MAX.
#include <cstdint>

#include "foundation/words.h"
#include "kernel/handler.h"

class Dc;
class QKernelC;

inline constexpr std::uint16_t REPAINT_MODE_MASK = 0x1F;
inline constexpr std::uint16_t REPAINT_PAINT = 0x1;
inline constexpr std::uint16_t REPAINT_FILL = 0x10;
inline constexpr std::uint16_t REPAINT_QUEUED = 0x1000;
inline constexpr std::uint16_t REPAINT_QUEUE_ONLY = 0x2000;

// Creator versions above this scale the black pens with the zoom.
inline constexpr std::uint32_t CREATOR_VERSION_SCALED_PENS = 0x4501;  // 17665

// Colour of the minor design-grid lines (the major ones are the shell's grid colour).
inline constexpr std::uint8_t GRID_MINOR_RED = 128, GRID_MINOR_GREEN = 192, GRID_MINOR_BLUE = 192;
// Page units between labelled (major) grid lines.
inline constexpr std::int32_t GRID_MAJOR_STEP = 50;

class GraphicsHandler final : public SystemHandler {
 public:
  explicit GraphicsHandler(QKernelC& kernel) : k_(kernel) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

 private:
  // ---- repaint bookkeeping, scrolling, zoom, pages (graphics_handler.cpp) ----
  Word Construct();
  Word Destruct();
  Word Invalidate(Word id, Word flags);
  Word RepaintPage(Word p1);
  Word Update(Word p1);
  Word Tick();
  Word Zoom(Word repaint, Word percent);
  Word ShowPoint(Word mode, Word point);
  Word ObjectAt(Word kind, Word point);
  Word ScrollHome(Word p1);
  Word ResetScroll();
  Word RestoreScroll();
  Word GotoPage(Word page);
  Word SetPageSize(Word width, Word height);
  void SyncScroll();
  void ComputeZoomedPageSize();

  // ---- painting (page_painter.cpp) ----
  Word PaintPage(Word dc);
  void PaintDesignOverlay(Dc& dc);
  void PaintGrid(Dc& dc);
  void PaintMarginsAndGuides(Dc& dc);
  void PaintTabTag(Dc& dc, Word id);

  QKernelC& k_;
};
