#pragma once
// A device context for tests: it keeps the state like every Dc, draws
// nothing, and records each state change and drawing call as one text line,
// so a test can compare what was drawn with an expected sequence.
// Measuring calls (GetTextMetrics, GetCharWidths, GetTextExtent, GetClipBox)
// are answered from the current font engine (the headless one in tests) and
// not recorded.
//
// Line formats (numbers in decimal, texts as their bytes in double quotes):
//   SelectPen pen(solid,1,255,0,0)          styles solid dash dot dashdot
//   SelectBrush brush(solid,192,192,192)    dashdotdot null insideframe;
//   SelectBrush brush(null)                 brush(null) is the hollow brush
//   SelectFont font('Arial',-12,800)        then ",italic" ",underline"
//                                           ",strikeout" ",esc=900" as set
//   (a null or deleted handle prints as pen(none), brush(none), font(none))
//   SetTextColor rgb(0,0,255)   SetBkColor rgb(..)   SetBkMode transparent|opaque
//   SetRop2 copypen|notxorpen|xorpen|not|...  SetStretchBltMode coloroncolor|...
//   SetViewportOrg 10 20    SetWindowOrg 10 20
//   IntersectClipRect l t r b   SetClipRect l t r b   ResetClip
//   SaveDc   RestoreDc -1
//   MoveTo x y   LineTo x y   Polyline x,y x,y ...   Polygon x,y x,y ...
//   Rectangle l t r b   RoundRect l t r b w h   Ellipse l t r b
//   Pie l t r b x1 y1 x2 y2   FillRect l t r b brush(..)   FrameRect l t r b brush(..)
//   InvertRect l t r b   SetPixel x y rgb(..)
//   TextOut x y "text"   DrawText l t r b 0x810 "text"
//   BitBlt x y w h bitmap(frames 140x128) sx sy srccopy   (bitmap(14x14) when unnamed,
//   StretchBlt x y w h bitmap(..) sx sy sw sh srccopy      bitmap(none) for null)
//   PatBlt x y w h patcopy
#include <string>
#include <vector>

#include "platform/draw_dc.h"

class RecordingDc final : public Dc {
 public:
  // bounds: what DeviceBounds answers (the drawing surface in device units).
  explicit RecordingDc(DrawRect bounds = {0, 0, 4000, 4000});

  const std::vector<std::string>& Calls() const { return calls_; }
  // All lines joined with '\n' (a trailing '\n' after each line).
  std::string Text() const;
  // Lines that begin with prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  void Clear() { calls_.clear(); }

  PenHandle SelectPen(PenHandle pen) override;
  BrushHandle SelectBrush(BrushHandle brush) override;
  FontHandle SelectFont(FontHandle font) override;
  ColorRef SetTextColor(ColorRef color) override;
  ColorRef SetBkColor(ColorRef color) override;
  BkMode SetBkMode(BkMode mode) override;
  Rop2 SetRop2(Rop2 mode) override;
  StretchMode SetStretchBltMode(StretchMode mode) override;
  DrawPoint SetViewportOrg(std::int32_t x, std::int32_t y) override;
  DrawPoint SetWindowOrg(std::int32_t x, std::int32_t y) override;
  void IntersectClipRect(const DrawRect& rect) override;
  void SetClipRect(const DrawRect& rect) override;
  void ResetClip() override;
  int SaveDc() override;
  bool RestoreDc(int level) override;

  DrawPoint MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void Polyline(std::span<const DrawPoint> points) override;
  void Polygon(std::span<const DrawPoint> points) override;
  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) override;
  void RoundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                 std::int32_t ellipseWidth, std::int32_t ellipseHeight) override;
  void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) override;
  void Pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
           std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void FillRect(const DrawRect& rect, BrushHandle brush) override;
  void FrameRect(const DrawRect& rect, BrushHandle brush) override;
  void InvertRect(const DrawRect& rect) override;
  void SetPixel(std::int32_t x, std::int32_t y, ColorRef color) override;
  void TextOut(std::int32_t x, std::int32_t y, const char* text, int len = -1) override;
  int DrawText(const char* text, int len, DrawRect& rect, unsigned flags) override;
  bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, RasterOp op) override;
  bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW,
                  std::int32_t srcH, RasterOp op) override;
  void PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              RasterOp op) override;

  DrawRect DeviceBounds() const override { return bounds_; }

 private:
  void Record(std::string line);
  DrawRect bounds_;
  std::vector<std::string> calls_;
};

// The recorder's texts for objects and modes, also useful in test messages.
std::string DescribePen(PenHandle pen);
std::string DescribeBrush(BrushHandle brush);
std::string DescribeFont(FontHandle font);
std::string DescribeBitmap(BitmapHandle bitmap);
std::string DescribeColor(ColorRef color);
const char* Rop2Name(Rop2 mode);
const char* RasterOpName(RasterOp op);
