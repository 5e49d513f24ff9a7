#pragma once
// Shared by the tests of the form-wide records (font list, form setup,
// workflow): writing and reading one record through its Serialize, and an
// export sink that keeps the children a form-wide record exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/record_io.h"
#include "records/xml_sink.h"

namespace records_fixture {

// The whole record of kind, empty when the encoder writes a different size
// than it measured.
template <class Record>
std::vector<std::uint8_t> WriteFormRecord(std::uint32_t kind, Record& record) {
  const SerializeFn serialize = [&](RecordCodec& c) { record.Serialize(c); };
  std::vector<std::uint8_t> out(MeasureRecord(serialize, nullptr));
  if (EncodeRecord(kind, 0, serialize, out.data(), out.size()) != out.size()) out.clear();
  return out;
}

template <class Record>
bool Read(Record& record, const std::vector<std::uint8_t>& bytes) {
  return DecodeRecord(bytes.data(), bytes.size(), [&](RecordCodec& c) { record.Serialize(c); });
}

class ChildRecorder : public XmlSink {
 public:
  void AddChild(const char* name, const char* text) override { children.emplace_back(name, text); }
  void SetAttr(const char*, const char*) override { ADD_FAILURE() << "a form-wide record exports children only"; }
  void SetText(const char*) override { ADD_FAILURE() << "a form-wide record exports children only"; }
  std::vector<std::pair<std::string, std::string>> children;
};

}  // namespace records_fixture
