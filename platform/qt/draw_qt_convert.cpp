/*
 * Translates raster operations into Qt composition modes and wraps pixel data as a QImage. Each
 * listed pen mode has a Qt counterpart, and a value outside the list falls back to plain painting.
 * A source operation may have none, so the caller must handle an empty result.
 */
#include "platform/qt/draw_qt_convert.h"

QPainter::CompositionMode CompositionForRop2(Rop2 mode) {
  switch (mode) {
    case Rop2::Black: return QPainter::RasterOp_ClearDestination;
    case Rop2::NotMergePen: return QPainter::RasterOp_NotSourceAndNotDestination;
    case Rop2::MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case Rop2::NotCopyPen: return QPainter::RasterOp_NotSource;
    case Rop2::MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case Rop2::Not: return QPainter::RasterOp_NotDestination;
    case Rop2::XorPen: return QPainter::RasterOp_SourceXorDestination;
    case Rop2::NotMaskPen: return QPainter::RasterOp_NotSourceOrNotDestination;
    case Rop2::MaskPen: return QPainter::RasterOp_SourceAndDestination;
    case Rop2::NotXorPen: return QPainter::RasterOp_NotSourceXorDestination;
    case Rop2::Nop: return QPainter::CompositionMode_Destination;
    case Rop2::MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    // SourceOver, not Source, so half-covered pixels of an antialiased edge blend with what lies
    // below.
    case Rop2::CopyPen: return QPainter::CompositionMode_SourceOver;
    case Rop2::MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case Rop2::MergePen: return QPainter::RasterOp_SourceOrDestination;
    case Rop2::White: return QPainter::RasterOp_SetDestination;
  }
  return QPainter::CompositionMode_SourceOver;
}

std::optional<QPainter::CompositionMode> CompositionForSourceOp(RasterOp op) {
  switch (op) {
    case RasterOp::SrcCopy: return QPainter::CompositionMode_SourceOver;
    case RasterOp::SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case RasterOp::SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case RasterOp::SrcInvert: return QPainter::RasterOp_SourceXorDestination;
    // Per channel, source 0xFF over destination 0x0F gives 0xFF & ~0x0F = 0xF0.
    case RasterOp::SrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case RasterOp::NotSrcCopy: return QPainter::RasterOp_NotSource;
    case RasterOp::NotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case RasterOp::MergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    default: return std::nullopt;
  }
}

QImage ImageOf(const BitmapData& data) {
  // QImage does not copy this buffer: data.pixels must outlive the image and its shallow copies. A
  // row is width * 4 bytes, so 10 pixels take 40, and Format_RGB32 ignores the alpha byte.
  return QImage(reinterpret_cast<const uchar*>(data.pixels.data()), data.width, data.height,
                data.width * 4, QImage::Format_RGB32);
}
