#include "records/form_record.h"

#include <cstdio>

void XmlChildSink::ChildString(const char* name, int mode, const char* text) {
  if (mode != 0) return;
  AddChild(name, text != nullptr ? text : "");
}

void XmlChildSink::ChildU4(const char* name, int mode, std::uint32_t value) {
  // "%d" of the value, as the export has always printed its numbers.
  ChildS4(name, mode, static_cast<std::int32_t>(value));
}

void XmlChildSink::ChildS4(const char* name, int mode, std::int32_t value) {
  if (mode != 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  AddChild(name, text);
}
