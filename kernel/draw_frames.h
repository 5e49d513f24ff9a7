#pragma once
// Framed borders cut from the kernel's "frames" picture.
//
// The picture holds one row per frame style 0..7; style s has a border width
// b and, per variant v, a cell of (2b + 10) x (2b + 10) pixels starting at
// x = v x (2b + 10) on the style's row: a b x b corner in each corner of the
// cell and 10-pixel middle pieces between them.
//
//   style  b  row y     style  b  row y
//     0    2    0         4    3   58
//     1    3   14         5    4   74
//     2    2   30         6    4   92
//     3    2   44         7    5  110
//
// Variants as the object kinds use them: 0 focused (fields) or pressed
// (buttons), 1 normal, 2 focused and pressed, 3 focused (buttons) or
// mandatory with a text, 4 mandatory and empty.
#include <cstdint>

#include "platform/draw_objects.h"
#include "kernel/kernel_types.h"
#include "platform/draw_types.h"

class Dc;

inline constexpr int FRAME_STYLES = 8;
inline constexpr int FRAME_VARIANTS = 5;
inline constexpr int FRAME_PIECE = 10;  // length of an edge piece
inline constexpr const char* FRAMES_PICTURE_NAME = "frames";

// Border width b of a style; 0 for an unknown style.
int FrameBorderWidth(int style);
// Top of the style's row in the picture; -1 for an unknown style.
int FrameRowY(int style);

// Draws the frame of style and variant around rect's edges from the kernel's
// "frames" picture and answers b. Variant -1 only answers b (dc and rect may
// then be null). Without the picture (or for a negative or out-of-range
// variant) nothing is drawn and the answer is 0; unknown styles answer 0.
int DrawFrameStyle(Dc* dc, const Rect32* rect, int style, int variant);

// The same with the picture given (the kernel's "frames" bitmap, or any
// picture of the layout above).
int DrawFrameStyleFrom(BitmapHandle frames, Dc* dc, const Rect32* rect, int style, int variant);

// Size of the picture this program draws for itself.
inline constexpr int FRAMES_PICTURE_WIDTH = FRAME_VARIANTS * (2 * 5 + FRAME_PIECE);  // 100
inline constexpr int FRAMES_PICTURE_HEIGHT = 110 + 2 * 5 + FRAME_PIECE;             // 130

// Colour of one pixel of the program's own "frames" picture (0x00BBGGRR).
ColorRef FramesPicturePixel(int x, int y);

// Creates the program's "frames" picture and registers it under
// FRAMES_PICTURE_NAME with the drawing layer's resource pictures (a second
// call replaces it); answers false when it cannot be registered. Call it at
// start, before the kernel loads its pictures (QKernelC::InitGdi).
bool RegisterFramesPicture();
