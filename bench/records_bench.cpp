// Writing (measure and write pass) and reading the three form-wide records,
// filled as a busy form fills them: the form setup with its texts, the
// workflow with every text and the twenty custom fields, the font list with
// all 50 descriptions. Each run encodes into, or decodes from, a buffer in
// memory, so the figures are those of the record layer alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "records/font_list.h"
#include "records/form_setup.h"
#include "records/record_io.h"
#include "records/workflow.h"

namespace {

// The Fill overloads are chosen by record type inside BM_Write and BM_Read. A new record type
// needs its overload above those templates, where ordinary name lookup can find it.
void Fill(FORMSETUP& setup) {
  std::snprintf(setup.title, sizeof setup.title, "Antrag auf Erteilung einer Genehmigung");
  std::snprintf(setup.copyright, sizeof setup.copyright, "Landesamt, alle Rechte vorbehalten");
  std::snprintf(setup.validfrom, sizeof setup.validfrom, "1.1.2020");
  std::snprintf(setup.validto, sizeof setup.validto, "31.12.2090");
  setup.lmargin = 50;
  setup.snap = 5;
}

void Fill(WORKFLOW& workflow) {
  std::snprintf(workflow.emailaddr, sizeof workflow.emailaddr, "poststelle@example.org");
  std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "Antrag");
  // Writes 900 characters and no terminator, so where the text ends depends on what the record
  // already holds at index 900.
  std::memset(workflow.emailtext, 'x', 900);
  std::snprintf(workflow.process, sizeof workflow.process, "Genehmigungsverfahren");
  for (int i = 0; i < WORKFLOW_CUSTOM_FIELDS; ++i)
    std::snprintf(workflow.customfield[i], sizeof workflow.customfield[i], "Feld %d mit einem Wert", i);
}

void Fill(FONTCLASS& list) {
  list.count = FONT_LIST_MAX;
  // Gives each entry its own text: entry 0 carries the pair 0,10 and entry 49 the pair 49,59.
  for (int i = 0; i < FONT_LIST_MAX; ++i) {
    char text[FONT_DESC_SIZE];
    std::snprintf(text, sizeof text, "'Arial',0,0,%d,%d,0,0,0,400,0,0,0", i, 10 + i);
    list.SetDescription(i, text);
  }
}

// ---- the record layer's calls ----------------------------------------------

template <typename Record>
std::vector<std::uint8_t> Encode(Record& record, std::uint32_t id) {
  // The same Serialize call serves measuring, writing and reading; the codec passed in decides
  // which of them happens.
  const SerializeFn serialize = [&](RecordCodec& c) { record.Serialize(c); };
  // The measured size becomes the vector's length, which is then the limit handed to EncodeRecord.
  std::vector<std::uint8_t> out(MeasureRecord(serialize, nullptr));
  EncodeRecord(id, 0, serialize, out.data(), out.size());
  return out;
}

// Never resizes the buffer, so the caller must bring one that is large enough; BM_Write sizes it
// with Encode beforehand.
template <typename Record>
std::uint32_t EncodeInto(Record& record, std::uint32_t id, std::vector<std::uint8_t>& buffer) {
  const SerializeFn serialize = [&](RecordCodec& c) { record.Serialize(c); };
  return EncodeRecord(id, 0, serialize, buffer.data(), buffer.size());
}

template <typename Record>
bool Decode(Record& record, const std::vector<std::uint8_t>& bytes) {
  return DecodeRecord(bytes.data(), bytes.size(), [&](RecordCodec& c) { record.Serialize(c); });
}

// ---- benchmarks -------------------------------------------------------------

template <typename Record>
void BM_Write(benchmark::State& state, std::uint32_t id) {
  Record record;
  Fill(record);
  // This encoding runs once, before timing, just to learn the size. The record does not change
  // afterwards, so one buffer serves every iteration.
  std::vector<std::uint8_t> buffer(Encode(record, id).size());
  for (auto _ : state) benchmark::DoNotOptimize(EncodeInto(record, id, buffer));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

template <typename Record>
void BM_Read(benchmark::State& state, std::uint32_t id) {
  Record source;
  Fill(source);
  const std::vector<std::uint8_t> bytes = Encode(source, id);
  // Separate from source, so the first pass decodes into an unfilled record; later passes decode
  // over the values of the pass before.
  Record record;
  for (auto _ : state) benchmark::DoNotOptimize(Decode(record, bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// BENCHMARK takes a function whose sole parameter is the state, so these wrappers bind the record
// type and its id. The two must match, since the templates do not check the pair.
void BM_WriteFormSetup(benchmark::State& state) { BM_Write<FORMSETUP>(state, RECORD_ID_FORMSETUP); }
void BM_ReadFormSetup(benchmark::State& state) { BM_Read<FORMSETUP>(state, RECORD_ID_FORMSETUP); }
void BM_WriteWorkflow(benchmark::State& state) { BM_Write<WORKFLOW>(state, RECORD_ID_WORKFLOW); }
void BM_ReadWorkflow(benchmark::State& state) { BM_Read<WORKFLOW>(state, RECORD_ID_WORKFLOW); }
void BM_WriteFontList(benchmark::State& state) { BM_Write<FONTCLASS>(state, RECORD_ID_FONTCLASS); }
void BM_ReadFontList(benchmark::State& state) { BM_Read<FONTCLASS>(state, RECORD_ID_FONTCLASS); }

BENCHMARK(BM_WriteFormSetup);
BENCHMARK(BM_ReadFormSetup);
BENCHMARK(BM_WriteWorkflow);
BENCHMARK(BM_ReadWorkflow);
BENCHMARK(BM_WriteFontList);
BENCHMARK(BM_ReadFontList);

}  // namespace

// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
