#pragma once
// The shell's one way from its Windows-1252 texts to Qt's strings and back.
#include <QString>
#include <string>
#include <string_view>

#include "platform/qt/cp1252_qt.h"

inline QString Q(std::string_view text) { return QStringFromCp1252(text); }
inline std::string FromQ(const QString& text) { return Cp1252FromQString(text); }
