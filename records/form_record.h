#pragma once
// The base of the form-wide records the kernel keeps (form setup 2000, font
// list 2001, workflow 7000) and the sink their export writes into.
//
// The XML-like export's element tree lives above this library; a record's
// XmlExchange adds its child elements through XmlChildSink, which the export
// implements over its current element.
#include <cstdint>

class XmlChildSink {
 public:
  virtual ~XmlChildSink() = default;
  // Adds a child element with this name and text to the current element.
  virtual void AddChild(const char* name, const char* text) = 0;

  // The export encoders of the form-wide records; mode 0 writes, any other
  // mode does nothing.
  void ChildString(const char* name, int mode, const char* text);
  void ChildU4(const char* name, int mode, std::uint32_t value);  // text "%d"
  void ChildS4(const char* name, int mode, std::int32_t value);   // text "%d"
};

class FormRecordC {
 public:
  virtual ~FormRecordC() = default;
  // Exchanges the record's properties with the current record (SER_WRITE,
  // SER_READ, SER_MEASURE; see record_io.h). Answers 1.
  virtual int Serialize(int mode) = 0;
};
