#pragma once
// Conversions between the drawing layer's values and Qt's.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>

#include "platform/draw_bitmaps.h"
#include "platform/draw_types.h"

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// The pixels left .. right-1, top .. bottom-1.
inline QRect ToQRect(const DrawRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The painter's mode for a pen and brush mix mode. Rop2::Nop answers
// CompositionMode_Destination (nothing drawn).
QPainter::CompositionMode CompositionForRop2(Rop2 mode);

// The painter's mode for copying a source bitmap with op; nothing for the
// ops that use no source (PatCopy, PatInvert, DstInvert, Blackness, Whiteness).
std::optional<QPainter::CompositionMode> CompositionForSourceOp(RasterOp op);

// A read-only image over the bitmap's pixels (no copy; valid while data lives).
QImage ImageOf(const BitmapData& data);
