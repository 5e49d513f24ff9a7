/*
 * Paints small cursor pictures with QPainter and pairs each with the pixel that does the pointing.
 * A name is checked first, its last digit becomes a number, and that number picks both the shape
 * and the hot spot, so the two switches have to agree on where a shape's tip lies. Nothing is
 * cached: a call paints a new pixmap, which needs a running QGuiApplication.
 */
#include "platform/qt/program_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

constexpr int kSize = 32;

// The standard arrow shape at (0, 0), black with a white edge.
void DrawArrow(QPainter& p) {
  const QPolygon arrow({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(8, 20), QPoint(10, 19), QPoint(7, 12),
                        QPoint(12, 12)});
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(arrow);
}

// A hand with the index finger up, its tip at (hx, 1).
void DrawHand(QPainter& p, bool cuff) {
  QPainterPath hand;
  hand.moveTo(9, 1);
  hand.lineTo(12, 1);
  hand.lineTo(12, 10);
  hand.lineTo(21, 11);
  hand.lineTo(22, 21);
  hand.lineTo(19, 26);
  hand.lineTo(11, 26);
  hand.lineTo(5, 17);
  hand.lineTo(6, 14);
  hand.lineTo(9, 16);
  hand.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.drawLine(15, 11, 15, 16);
  p.drawLine(18, 11, 18, 16);
  if (cuff) {
    p.setBrush(Qt::black);
    p.drawRect(11, 26, 9, 4);
  }
}

void Draw(QPainter& p, int n) {
  switch (n) {
    case 2: DrawHand(p, false); break;
    case 3:
      DrawArrow(p);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawRect(16, 16, 10, 10);
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(18, 21, 20, 24);
      p.drawLine(20, 24, 25, 17);
      break;
    case 4: {
      DrawArrow(p);
      QFont font;
      font.setPixelSize(13);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(QRect(14, 12, 14, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case 5:
      // The wide white cross goes down first and the thin black one over it, which leaves a white
      // edge that shows on dark backgrounds.
      p.setPen(QPen(Qt::white, 3));
      p.drawLine(15, 2, 15, 28);
      p.drawLine(2, 15, 28, 15);
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(15, 2, 15, 28);
      p.drawLine(2, 15, 28, 15);
      break;
    case 6:
      DrawArrow(p);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(15, 14), QPoint(23, 14), QPoint(27, 18), QPoint(27, 29), QPoint(15, 29)}));
      p.drawLine(18, 20, 24, 20);
      p.drawLine(18, 23, 24, 23);
      p.drawLine(18, 26, 24, 26);
      break;
    case 7: DrawHand(p, true); break;
    default: break;
  }
}

// Must follow the drawing: (10, 1) is on the fingertip, (15, 15) is where the cross lines meet and
// (1, 1) is the arrow's first corner.
QPoint HotSpot(int n) {
  switch (n) {
    case 2:
    case 7: return QPoint(10, 1);
    case 5: return QPoint(15, 15);
    default: return QPoint(1, 1);
  }
}

}  // namespace

QPixmap ProgramCursorPixmap(int n) {
  if (n < 2 || n > 7) return QPixmap();
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined pixels until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  Draw(painter, n);
  return pixmap;
}

QCursor ProgramCursor(std::string_view name) {
  // The size test comes first, so name[6] exists. "cursor5" gives 5; "cursor8" and "cursor22" get
  // the arrow.
  if (name.size() == 7 && name.substr(0, 6) == "cursor" && name[6] >= '2' && name[6] <= '7') {
    const int n = name[6] - '0';
    const QPoint hot = HotSpot(n);
    return QCursor(ProgramCursorPixmap(n), hot.x(), hot.y());
  }
  return QCursor(Qt::ArrowCursor);
}
