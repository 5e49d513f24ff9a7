#pragma once
// The kernel's GDI set: the brushes, pens, label font and pictures that the
// handlers and the object kinds paint with (fields of QKernelC). Made by
// QKernelC::InitGdi, released by the kernel's destructor.
//
//   grayBrush 192,192,192  whiteBrush 255,255,255  greenBrush 0,255,0
//   redBrush 255,0,0  yellowBrush 255,255,0  formBrush: FORMSETUP background
//   solid pens of width 1: redPen, grayPen, whitePen, greenPen, yellowPen
//   255,255,0, bluePen 0,0,255, formPen (FORMSETUP background); redDotPen
//   dotted red; blackPens widths 1..10 x the pen width factor;
//   labelFont: height -12, weight 800, default character set, TrueType
//   precision, draft quality, "Arial"; pictures "DIVERS" and "frames".
#include "platform/draw_types.h"

class QKernelC;

// Makes the whole set (deleting one made before).
void CreateKernelGdi(QKernelC& kernel);
// Deletes every object of the set; the handles become null.
void ReleaseKernelGdi(QKernelC& kernel);
// Replaces formBrush and formPen with a solid brush and a solid pen of width
// 1 in colour (H_CMO, when a form setup record is read).
void RebuildFormBrushAndPen(QKernelC& kernel, ColorRef colour);
// Replaces the ten black pens with widths 1..10, each times factor (H_GMO on
// a zoom change; factor below 1 counts as 1).
void RebuildBlackPens(QKernelC& kernel, int factor);
