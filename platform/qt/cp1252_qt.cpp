/*
 * Converts text one character at a time through the Windows-1252 table, so byte 0x80 becomes
 * U+20AC and not the control character U+0080.
 */
#include "platform/qt/cp1252_qt.h"

#include "platform/cp1252.h"

QString QStringFromCp1252(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text) out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

std::string Cp1252FromQString(const QString& text, char replacement) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    // Both halves are consumed together, so an emoji gives one replacement character and not two.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // a character beyond the basic plane: never in Windows-1252
      out.push_back(replacement);
      continue;
    }
    int b = UnicodeToCp1252(c.unicode());
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}
