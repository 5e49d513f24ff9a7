#pragma once
// Drawing helpers of the kernel shared by the handlers and the object kinds:
// rectangles between page units (the form's own, 0.2 mm), zoomed units (page
// units x zoom / 100: objects' view rectangles, the view's scrolled space) and
// window units (zoomed units less the scroll origin); bitmap copies; the
// layout editor's rubber band. Frames are in kernel/draw_frames.h, text cut
// to a width and justified text in kernel/text_fit.h.
#include <cstdint>

#include "kernel/draw_frames.h"
#include "kernel/kernel_types.h"
#include "kernel/text_fit.h"
#include "platform/draw_objects.h"
#include "platform/draw_types.h"

class Dc;

// Each coordinate := src x zoom / 100, truncated (the kernel's current zoom).
// dst may be src.
void ZoomRect(Rect32* dst, const Rect32* src);

// Each coordinate := src x 100 / zoom, truncated. dst may be src.
void UnzoomRect(Rect32* dst, const Rect32* src);

// rect less the scroll origin, in one shared rectangle that stays valid until
// the next call (user-interface thread only).
const Rect32* PageToViewRect(const Rect32* rect);

// 1 when (x, y) lies in rect, edges included; else 0.
int PtInRectIncl(const Rect32* rect, std::int32_t x, std::int32_t y);

// Copies the part (srcX, srcY, srcW, srcH) of bitmap into rect: a plain copy
// when rect has the source's size, else a stretched one (source copy). Nothing
// for a null or stale bitmap.
void BlitBitmap(Dc& dc, BitmapHandle bitmap, const Rect32& rect, std::int32_t srcX,
                std::int32_t srcY, std::int32_t srcW, std::int32_t srcH);

// Toggles the inverting outline of rect (zoomed units) in the view: the
// outline from (left - 1, top - 1) to (right, bottom) and, unless noHandles,
// four 10 x 10 handles centred on the sides, 2 pixels off them. Drawing the
// same band twice removes it.
void DrawRubberBand(const Rect32* rect, int noHandles);

// The highest page number of any object from id 0 to the kernel's highestId;
// 0 when there are none (or no kernel).
std::int32_t GetHighestPage();
