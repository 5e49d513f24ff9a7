#pragma once
// Conversion between the program's Windows-1252 texts and QString, through
// the table of platform/cp1252.h (0x80-0x9F are not Latin-1).
#include <QString>
#include <string>
#include <string_view>

QString QStringFromCp1252(std::string_view text);
// Characters without a Windows-1252 form become replacement.
std::string Cp1252FromQString(const QString& text, char replacement = '?');
