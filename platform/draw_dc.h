#pragma once
// Device context: what the program draws on. One interface for the view's
// window, an image in memory and a printer page (the Qt backend,
// platform/qt/qt_dc.h) and for tests (RecordingDc, platform/draw_recording_dc.h).
//
// Drawing rules kept by every backend (the program's layout relies on them):
// - TextOut(x, y) puts the top of the character cell at y (not the baseline);
//   text runs along the selected font's escapement around (x, y).
// - Rectangle, Ellipse, RoundRect, Pie, FillRect, FrameRect and InvertRect
//   cover left .. right-1 and top .. bottom-1: the right and bottom edges are
//   excluded. With a pen of width 1 the outline's pixels are x = left and
//   x = right-1. A wider pen is centred on that outline, except an
//   InsideFrame pen, which stays inside the box. With the null pen the
//   filled inside of Rectangle/Ellipse is one pixel smaller at right/bottom.
// - LineTo draws from the current position up to, not including, the end
//   point, and makes the end point the current position.
// - Lines and outlines use the selected pen, insides the selected brush, text
//   the text colour; with BkMode::Opaque the text cell is first filled with
//   the background colour. The mix mode (SetRop2) applies to pens and
//   brushes; bitmap copies take their own raster operation.
// - Coordinates are logical: device = logical - window origin + viewport
//   origin. Clipping rectangles are given in logical units and kept in device
//   units (later origin changes do not move them).
// - Select* answers the object that was selected before, so that code can put
//   it back. A fresh context has the stock black pen, white brush and system
//   font, black text on a white, opaque background, Rop2::CopyPen,
//   StretchMode::BlackOnWhite, both origins at 0, 0 and no clipping.
// - Text is Windows-1252 bytes (len < 0: up to the terminating NUL).
// - A deleted or null object that is still selected draws as the stock
//   object of its kind; a null bitmap draws nothing.
//
// The class keeps the whole state (selections, colours, modes, origins,
// clipping, save levels); backends override the drawing calls and, where
// they must mirror state into their device, the state calls (calling the
// base first).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw_bitmaps.h"
#include "platform/draw_fonts.h"
#include "platform/draw_objects.h"
#include "platform/draw_types.h"

struct DcState {
  PenHandle pen = StockBlackPen();
  BrushHandle brush = StockWhiteBrush();
  FontHandle font = StockSystemFont();
  ColorRef textColor = Rgb(0, 0, 0);
  ColorRef bkColor = Rgb(255, 255, 255);
  BkMode bkMode = BkMode::Opaque;
  Rop2 rop2 = Rop2::CopyPen;
  StretchMode stretchMode = StretchMode::BlackOnWhite;
  DrawPoint position;        // current position (logical)
  DrawPoint viewportOrigin;  // device units
  DrawPoint windowOrigin;    // logical units
  bool clipped = false;      // clip holds the clipping rectangle
  DrawRect clip;             // device units
};

class Dc {
 public:
  Dc() = default;
  virtual ~Dc() = default;
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  // ---- selections, colours and modes (each answers the previous value) ----
  virtual PenHandle SelectPen(PenHandle pen);
  virtual BrushHandle SelectBrush(BrushHandle brush);
  virtual FontHandle SelectFont(FontHandle font);
  virtual ColorRef SetTextColor(ColorRef color);
  virtual ColorRef SetBkColor(ColorRef color);
  virtual BkMode SetBkMode(BkMode mode);
  virtual Rop2 SetRop2(Rop2 mode);
  virtual StretchMode SetStretchBltMode(StretchMode mode);

  // ---- coordinates -----------------------------------------------------------
  virtual DrawPoint SetViewportOrg(std::int32_t x, std::int32_t y);
  virtual DrawPoint SetWindowOrg(std::int32_t x, std::int32_t y);
  DrawPoint LogicalToDevice(DrawPoint p) const;
  DrawRect LogicalToDevice(const DrawRect& r) const;
  DrawRect DeviceToLogical(const DrawRect& r) const;

  // ---- clipping and saved states --------------------------------------------
  // Narrows the clipping to rect (logical); a first call clips to rect.
  virtual void IntersectClipRect(const DrawRect& rect);
  // Replaces the clipping with rect (logical).
  virtual void SetClipRect(const DrawRect& rect);
  // Removes all clipping.
  virtual void ResetClip();
  // The logical rectangle that drawing can reach: the clipping within the
  // device's bounds (DeviceBounds).
  DrawRect GetClipBox() const;
  // Pushes the whole state; answers the new save level (1, 2, ...).
  virtual int SaveDc();
  // Pops back to level (a positive level), or -n: n levels back. False (and
  // nothing changed) for a level that is not saved.
  virtual bool RestoreDc(int level);

  // ---- lines and shapes -------------------------------------------------------
  // Answers the previous current position.
  virtual DrawPoint MoveTo(std::int32_t x, std::int32_t y);
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
  virtual void Polyline(std::span<const DrawPoint> points) = 0;
  virtual void Polygon(std::span<const DrawPoint> points) = 0;  // closed, filled
  virtual void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) = 0;
  virtual void RoundRect(std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom, std::int32_t ellipseWidth,
                         std::int32_t ellipseHeight) = 0;
  virtual void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) = 0;
  // The wedge of the ellipse in the box from the ray towards (x1, y1)
  // counter-clockwise to the ray towards (x2, y2).
  virtual void Pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // Fills rect with brush (not the selected one, no pen, mix mode ignored).
  virtual void FillRect(const DrawRect& rect, BrushHandle brush) = 0;
  // A one-pixel border inside rect in brush's colour.
  virtual void FrameRect(const DrawRect& rect, BrushHandle brush) = 0;
  // Inverts every pixel of rect.
  virtual void InvertRect(const DrawRect& rect) = 0;
  virtual void SetPixel(std::int32_t x, std::int32_t y, ColorRef color) = 0;

  // ---- text ---------------------------------------------------------------------
  virtual void TextOut(std::int32_t x, std::int32_t y, const char* text, int len = -1) = 0;
  // Text laid out in rect by flags (DT_*): lines broken at CR, LF and CR LF,
  // with DT_WORDBREAK also at the last blank before a line would pass the
  // rectangle's width (blanks at such a break are not drawn; a word wider
  // than the rectangle stays whole on its own line); aligned
  // left, centred or right; with DT_SINGLELINE one line, placed vertically by
  // DT_VCENTER / DT_BOTTOM. Clipped to rect unless DT_NOCLIP. With
  // DT_CALCRECT nothing is drawn and rect's right and bottom are set to the
  // laid-out size. '&' is not special (prefixes are not processed) and tabs
  // are drawn as blanks. Answers the height of the text.
  virtual int DrawText(const char* text, int len, DrawRect& rect, unsigned flags);

  // ---- bitmaps ----------------------------------------------------------------------
  // Copies the w x h part of bitmap at (srcX, srcY) to (x, y) with op. The
  // source part is cut to the bitmap. False for a null or deleted bitmap or
  // an empty size (nothing drawn).
  virtual bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY,
                      RasterOp op) = 0;
  // The srcW x srcH part of bitmap stretched to w x h at (x, y).
  virtual bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY,
                          std::int32_t srcW, std::int32_t srcH, RasterOp op) = 0;
  // Fills w x h at (x, y) by op from the selected brush and what is below
  // (PatCopy, PatInvert, DstInvert, Blackness, Whiteness).
  virtual void PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      RasterOp op) = 0;

  // ---- measuring (selected font) -------------------------------------------------
  virtual TextMetrics GetTextMetrics();
  // Widths of the codes first..last into out (last - first + 1 values).
  // False when the range is not within 0..255.
  virtual bool GetCharWidths(int first, int last, std::int32_t* out);
  // Width (sum of the character widths) and height (cell height) of text.
  virtual DrawSize GetTextExtent(const char* text, int len = -1);

  // ---- state --------------------------------------------------------------------------
  const DcState& State() const { return state_; }
  // Device-unit bounds of what can be drawn on (the image, page or paint area).
  virtual DrawRect DeviceBounds() const = 0;

 protected:
  // For backends: the descriptions of the selected objects, the stock ones
  // for null or deleted handles.
  PenDesc SelectedPen() const;
  BrushDesc SelectedBrush() const;
  FontDesc SelectedFont() const;
  // For LineTo and Polyline: the new current position.
  void SetPosition(DrawPoint p) { state_.position = p; }

 private:
  DcState state_;
  std::vector<DcState> saved_;
};

// Length of a Dc text argument: len itself when >= 0, else up to the NUL.
int DcTextLength(const char* text, int len);

// One line of DrawText's layout: text[start, start + length) drawn at
// (x, y) relative to the rectangle's left and top.
struct DrawTextLine {
  int start = 0;
  int length = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
};
// The layout DrawText uses, with widths and lineHeight of the font. Answers
// the lines; *textWidth, when given, gets the widest line's width.
std::vector<DrawTextLine> LayoutDrawText(const char* text, int len, const DrawRect& rect,
                                         unsigned flags, const CharWidthTable& widths,
                                         std::int32_t lineHeight, std::int32_t* textWidth);
