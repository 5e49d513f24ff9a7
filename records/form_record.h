#pragma once
// The base of the form-wide records the kernel keeps (form setup 2000, font
// list 2001, workflow 7000).
#include "records/xml_sink.h"

class RecordCodec;

class FormRecordC {
 public:
  virtual ~FormRecordC() = default;
  // Exchanges the record's properties through codec (measure, write or read;
  // record_io.h). Answers 1.
  virtual int Serialize(RecordCodec& codec) = 0;
};
