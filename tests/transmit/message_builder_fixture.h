#pragma once
// The message builder's tests: a kernel with a small form made of recording
// objects, a document double that writes the snapshot files, the recording
// message boxes with scripted answers, the scripted card dialogs, the
// simulated card terminal in the program folder and readers of frozen
// containers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/probes.h"
#include "transmit/card_pin_dialog.h"
#include "transmit/card_procedure_dialog.h"
#include "transmit/container.h"
#include "transmit/icc.h"
#include "transmit/icc_reader_table.h"
#include "transmit/message_builder.h"

// The document's save as the builder sees it: each snapshot is "FORM
// <n>|SYS_SHA1=<what the form object holds>", so the second snapshot shows
// the fingerprint the first one left.
class SnapshotDocument : public SendDocument {
 public:
  bool SaveSnapshot(const char* path) override {
    ++saves;
    paths.push_back(path);
    if (saves == vetoAt) return false;
    const std::string text = "FORM " + std::to_string(saves) + "|SYS_SHA1=" + sysSha1;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
  }
  void EndSnapshots() override { ++ends; }

  int saves = 0;
  int vetoAt = 0;  // the save that answers false (1 or 2), 0 none
  int ends = 0;
  std::string sysSha1;
  std::vector<std::string> paths;
};

// Text leaves of a container tree in pre-order, "path=kind".
inline void CollectKeys(const ContainerNodeC* node, const std::string& prefix,
                        std::vector<std::string>* keys) {
  for (; node != nullptr; node = node->nextSibling) {
    const std::string path = prefix.empty() ? node->name : prefix + "." + node->name;
    if (node->kind != CONTAINER_KIND_NONE || node->valueLength != 0) {
      keys->push_back(path + "=" + std::to_string(node->kind));
    }
    CollectKeys(node->firstChild, path, keys);
  }
}


// A melted container over a frozen block (the block stays with the caller).
class MeltedContainer {
 public:
  explicit MeltedContainer(MemBlock frozen) : container_("test", "CONTAINER") {
    melted_ = container_.Melt(frozen, 0) != 0;
  }
  bool Melted() const { return melted_; }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    CollectKeys(container_.Root(), "", &keys);
    return keys;
  }
  bool Has(const char* key) {
    std::uint32_t kind = 0;
    char ignored[4];
    container_.GetString(key, ignored, sizeof ignored, &kind);
    return kind != 0 || container_.HasValue(key);
  }
  std::string Text(const char* key) {
    char text[4096];
    container_.GetString(key, text, sizeof text);
    return text;
  }
  std::string Bytes(const char* key) {
    MemBlock block = 0;
    if (container_.GetBlock(key, &block) == 0) return {};
    std::string bytes = BlockBytes(block);
    MemBlockFree(block);
    return bytes;
  }
  ContainerC& Container() { return container_; }

 private:
  ContainerC container_;
  bool melted_ = false;
};

class MessageBuilderTest : public KernelFixture {
 protected:
  MessageBuilderTest() {
    platform().clock.SetLocal(2026, 3, 14, 9, 26, 53);
    kernel().highestId = -1;
  }
  ~MessageBuilderTest() override { unsetenv("QUOLL_CT_SIM_SCENARIO"); }

  // A recording object of the kind and name whose data is text (none: it
  // answers 0 to CM_GETDATA); kept and deleted by the kernel.
  RecordingObject* AddObject(int kind, const std::string& name, const char* text = "") {
    auto* object = new RecordingObject(0);
    object->kind = kind;
    std::snprintf(object->name, sizeof object->name, "%s", name.c_str());
    const std::string data = text != nullptr ? text : "";
    const bool answers = text != nullptr;
    object->reply = [data, answers](const SeenCommand& c) -> Word {
      if (c.cmd == CM_GETDATA) return answers ? static_cast<Word>(StrToGlob(data.c_str())) : 0;
      return RC_DONE;
    };
    const int id = ++kernel().highestId;
    kernel().objects[id] = object;
    return object;
  }
  // The form object "SYS_SHA1": every text set into it goes to the document
  // double and to sysSha1Texts.
  void AddSysSha1Object() {
    auto* object = new RecordingObject(0);
    object->kind = FIELD;
    std::snprintf(object->name, sizeof object->name, "SYS_SHA1");
    object->reply = [this](const SeenCommand& c) -> Word {
      if (c.cmd == CM_SETDATA && c.p1 == 0) {
        document_.sysSha1 = reinterpret_cast<const char*>(c.p2);
        sysSha1Texts_.push_back(document_.sysSha1);
      }
      if (c.cmd == CM_GETDATA) return static_cast<Word>(StrToGlob(document_.sysSha1.c_str()));
      return RC_DONE;
    };
    const int id = ++kernel().highestId;
    kernel().objects[id] = object;
  }

  MessageBuilderOptions Options() {
    MessageBuilderOptions options;
    options.programFolder = folder().Path();
    options.keyDiskFolder = folder().PathOf("a");
    options.startStamp = "6602c3a5";
    options.computerName = "testhost";
    options.icc = &icc_;
    return options;
  }
  MessageBuilderC& Builder() {
    if (!builder_) builder_ = std::make_unique<MessageBuilderC>(document_, pinUi_, procedureUi_, Options());
    return *builder_;
  }
  WORKFLOW& Workflow() { return kernel().workflow; }
  RecordingUi& Boxes() { return platform().ui; }
  // "caption|text" of every message box so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const UiCall& call : const_cast<MessageBuilderTest*>(this)->platform().ui.MessageBoxes()) {
      shown.push_back(call.caption + "|" + call.text);
    }
    return shown;
  }
  void Answer(std::initializer_list<int> answers) {
    for (int answer : answers) Boxes().QueueAnswer(answer);
  }

  // The simulated terminal in the program folder under the first reader's
  // name, with this scenario.
  void InstallCard(const std::string& scenario) {
    const std::string library = folder().PathOf(ICC_READER_TABLE[0].library);
    std::filesystem::copy_file(QUOLL_CT_SIM, library + ".new",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(library + ".new", library);
    ASSERT_TRUE(folder().WriteFile("ct_sim.scenario", scenario));
    setenv("QUOLL_CT_SIM_SCENARIO", folder().PathOf("ct_sim.scenario").c_str(), 1);
  }
  void SignWith(const char* procedure, int mustsign = 1) {
    Workflow().usesignature = 1;
    Workflow().mustsign = static_cast<std::uint32_t>(mustsign);
    std::snprintf(Workflow().signatureproc, sizeof Workflow().signatureproc, "%s", procedure);
  }

  // The container's bytes, 0 freed here; "" for none.
  std::string BuildContainerBytes() {
    const MemBlock block = Builder().BuildContainer();
    std::string bytes = block != 0 ? BlockBytes(block) : std::string();
    MemBlockFree(block);
    return bytes;
  }

  SnapshotDocument document_;
  ScriptedCardPinUi pinUi_;
  ScriptedSignProcedureUi procedureUi_;
  HbzIccC icc_;
  std::vector<std::string> sysSha1Texts_;
  std::unique_ptr<MessageBuilderC> builder_;
};
