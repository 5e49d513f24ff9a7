#pragma once
// Where an owner's XmlExchange writes its part of the XML-like export: the
// export element made for the record or object. The element tree lives above
// this library (files/); the export hands each XmlExchange a sink over the
// element it made, so no exchange depends on process-wide state.
//
// The encoders act in mode 0 only; any other mode does nothing. Their tag
// arguments are those of the owner's Serialize.
#include <cstddef>
#include <cstdint>

#include "records/record_format.h"
#include "records/record_handles.h"

class XmlSink {
 public:
  virtual ~XmlSink() = default;

  // The primitive operations on the element.
  // A child element with this name and text.
  virtual void AddChild(const char* name, const char* text) = 0;
  // The attribute of this name gets the value (appended when new).
  virtual void SetAttr(const char* name, const char* value) = 0;
  // The element's text.
  virtual void SetText(const char* text) = 0;

  // ---- encoders ----
  // Attribute "%d": tag 2 "pane", 4 "type", 5 "flags", 7 "font", else "u4_<tag>".
  void XmlExchangeU4(int mode, std::uint16_t tag, std::uint32_t value);
  // Attribute "%d": 7 "font", 100 "current", 101 "group", 103 "linew", 104
  // "maxlen", 106 "onoff", 115 "font1", 124 "design", 125 "minlines", 126
  // "maxlines", 138 "helpid", 139 "red", 140 "green", 141 "blue", 143
  // "instval", 144 "postval", 145 "mustfill", 147 "exclusive", else "s4_<tag>".
  void XmlExchangeS4(int mode, std::uint16_t tag, std::int32_t value);
  // Attribute "rect" = "left,top,right,bottom", whatever the tag.
  void XmlExchangeRect(int mode, std::uint16_t tag, const RecordRect& rect);
  // The handle's text becomes the element's text (handle 0: nothing).
  void XmlExchangeText(int mode, std::uint16_t tag, TextHandle handle);
  // Tag 102: the element's text; else an attribute: 3 "name", 105 "format",
  // 130 "varimp", 150 "password", 200..203 "cmds1".."cmds4", else "s1_<tag>".
  void XmlExchangeString(int mode, std::uint16_t tag, const char* text);
  // A child element holding the text, or the number "%d".
  void XmlExchangeChildString(const char* elementName, int mode, const char* text);
  void XmlExchangeChildU4(const char* elementName, int mode, std::uint32_t value);
  void XmlExchangeChildS4(const char* elementName, int mode, std::int32_t value);
};
