#pragma once
// The harness of the workpage, subset and export tests: a kernel in a fresh
// program folder with
//   - a stand-in command handler that reads the form-wide records the reader
//     hands it with CM_RECORDLOADED into the kernel's records (as the real
//     command handler does) and counts them;
//   - a small field kind (kind FIELD) that stores its properties through the
//     record encoders and exports itself, standing in for the built kinds;
//   - builders of forms and helpers that take saved files apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_blob.h"
#include "records/record_format.h"
#include "kernel/form_object.h"
#include "kernel/object_properties.h"
#include "kernel/kernel.h"
#include "tests/support/kernel_fixture.h"

// The field kind of the tests: rect 1, page 2, name 3, type 4, flags 5,
// value 102 (PROP_S1); CM_GETDATA answers the value as a text handle.
// Its record is its property table; the export has rect, page ("s4_2"),
// name, flags and the value as the element's text.
class TestFieldC : public TableObjectC<TestFieldC> {
 public:
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;
  static std::span<const PropertyDesc<TestFieldC>> PropertyTable();

  char value[256] = {};
};

// One record of a saved file as the tests look at it.
struct SavedRecord {
  std::uint32_t kind = 0;
  std::uint32_t size = 0;
  std::uint32_t count = 0;
  std::uint32_t flags = 0;
  std::string bytes;  // header and body as stored
};

class WorkpageTest : public KernelFixture {
 public:
  // Takes a saved file apart (without a file header).
  static std::vector<SavedRecord> Records(const std::string& bytes);

 protected:
  WorkpageTest();
  ~WorkpageTest() override;

  // A new kernel (empty form) with the stand-in handler and the field kind.
  void FreshKernel();
  // Deletes every object (the form-wide records stay).
  void ClearObjects();

  // An object of the default kind made from a kept record of kind with a
  // name (property 3), a page (2), a rectangle (1) and a data block (6).
  Word AddRawObject(std::uint32_t kind, int page, const char* name, RecordRect rect);
  // A field on page with name, rectangle and value.
  Word AddField(int page, const char* name, RecordRect rect, const char* value);

  // Gives every form-wide record values other than its defaults.
  void FillFormWideRecords();

  // Saves the form under name in the program folder; answers the file's bytes.
  std::string SaveForm(const std::string& name);
  // Writes bytes to name in the program folder and reads it as a form.
  int LoadBytes(const std::string& name, const std::string& bytes, int add = 0);

  // The number of live objects and the objects in id order.
  std::vector<FormObjectC*> Objects();

  // What the stand-in handler saw: the record ids in order; its answer.
  std::vector<Word> recordsLoaded;
  Word recordLoadedAnswer = 1;
};

// Writes the bytes of a plain record of kind with the given properties built
// through a RecordBlob (name, page, rectangle).
std::string PlainRecord(std::uint32_t kind, const char* name, int page, RecordRect rect);
