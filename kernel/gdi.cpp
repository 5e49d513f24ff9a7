/*
 * Makes, replaces and deletes the drawing tools kept in the kernel's fields. Every deletion goes
 * through one helper, so the set can be released twice or rebuilt in part. Full creation starts
 * with a full release and calls both rebuild functions, which can also run alone when the form
 * colour or pen factor changes.
 */
#include "kernel/gdi.h"

#include "kernel/kernel.h"
#include "platform/draw_bitmaps.h"
#include "platform/draw_objects.h"

namespace {

template <typename Handle, typename Deleter>
void Drop(Handle& handle, Deleter deleter) {
  // An empty handle skips the deleter, and the reset below makes a second Drop of the same field
  // do nothing.
  if (handle) deleter(handle);
  handle = Handle{};
}

PenHandle SolidPen(ColorRef colour) { return CreatePen(PenStyle::Solid, 1, colour); }

ColorRef FormBackground(const QKernelC& k) {
  return Rgb(k.formSetup.bgred, k.formSetup.bggreen, k.formSetup.bgblue);
}

}  // namespace

void CreateKernelGdi(QKernelC& k) {
  // Without this, a second call would overwrite live handles and leak the objects behind them.
  ReleaseKernelGdi(k);
  k.diversBitmap = LoadResourceBitmap("DIVERS");
  k.framesBitmap = LoadResourceBitmap("frames");
  k.grayBrush = CreateSolidBrush(Rgb(192, 192, 192));
  k.whiteBrush = CreateSolidBrush(Rgb(255, 255, 255));
  k.greenBrush = CreateSolidBrush(Rgb(0, 255, 0));
  k.redBrush = CreateSolidBrush(Rgb(255, 0, 0));
  k.yellowBrush = CreateSolidBrush(Rgb(255, 255, 0));
  k.redPen = SolidPen(Rgb(255, 0, 0));
  k.grayPen = SolidPen(Rgb(192, 192, 192));
  k.whitePen = SolidPen(Rgb(255, 255, 255));
  k.greenPen = SolidPen(Rgb(0, 255, 0));
  k.yellowPen = SolidPen(Rgb(255, 255, 0));
  k.bluePen = SolidPen(Rgb(0, 0, 255));
  k.redDotPen = CreatePen(PenStyle::Dot, 1, Rgb(255, 0, 0));
  RebuildFormBrushAndPen(k, FormBackground(k));
  RebuildBlackPens(k, g_shared.penWidthFactor);
  k.labelFont = CreateFont(-12, 0, 0, 0, 800, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, "Arial");
}

void ReleaseKernelGdi(QKernelC& k) {
  Drop(k.diversBitmap, DeleteBitmap);
  Drop(k.framesBitmap, DeleteBitmap);
  for (BrushHandle* brush : {&k.grayBrush, &k.whiteBrush, &k.greenBrush, &k.redBrush,
                             &k.formBrush, &k.yellowBrush}) {
    Drop(*brush, DeleteBrush);
  }
  for (PenHandle* pen : {&k.redPen, &k.grayPen, &k.whitePen, &k.greenPen, &k.formPen,
                         &k.yellowPen, &k.bluePen, &k.redDotPen}) {
    Drop(*pen, DeletePen);
  }
  for (PenHandle& pen : k.blackPens) Drop(pen, DeletePen);
  Drop(k.labelFont, DeleteFont);
}

void RebuildFormBrushAndPen(QKernelC& k, ColorRef colour) {
  Drop(k.formBrush, DeleteBrush);
  Drop(k.formPen, DeletePen);
  k.formBrush = CreateSolidBrush(colour);
  k.formPen = SolidPen(colour);
}

void RebuildBlackPens(QKernelC& k, int factor) {
  // A factor of 0 or less would give zero or negative widths.
  if (factor < 1) factor = 1;
  for (int i = 0; i < BLACK_PEN_COUNT; ++i) {
    Drop(k.blackPens[i], DeletePen);
    // Index 0 holds the thinnest pen: with factor 3 the widths run 3, 6, 9 up to 30.
    k.blackPens[i] = CreatePen(PenStyle::Solid, (i + 1) * factor, Rgb(0, 0, 0));
  }
}
